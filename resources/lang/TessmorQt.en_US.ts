<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source> Successfully!</source>
        <translation> Successfully!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>Change Password error</source>
        <translation>Change Password error</translation>
    </message>
    <message>
        <source>Change password successfully!</source>
        <translation>Change password successfully!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Configure Size</source>
        <translation>Configure Size</translation>
    </message>
    <message>
        <source>Configure size fail!

Error code = </source>
        <translation>Configure size fail!

Error code = </translation>
    </message>
    <message>
        <source>Configure size successfully!</source>
        <translation>Configure size successfully!</translation>
    </message>
    <message>
        <source>Default password: 9748</source>
        <translation>Default password: 9748</translation>
    </message>
    <message>
        <source>Device Error</source>
        <translation>Device Error</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>Device removed!</source>
        <translation>Device removed!</translation>
    </message>
    <message>
        <source>Device reset finished!</source>
        <translation>Device reset finished!</translation>
    </message>
    <message>
        <source>Disable Password</source>
        <translation>Disable Password</translation>
    </message>
    <message>
        <source>Disable password successfully!</source>
        <translation>Disable password successfully!</translation>
    </message>
    <message>
        <source>Drive Letter not found</source>
        <translation>Drive Letter not found</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Enter Password</translation>
    </message>
    <message>
        <source>Error in reading hidden area</source>
        <translation>Error in reading hidden area</translation>
    </message>
    <message>
        <source>Error in writing hidden area</source>
        <translation>Error in writing hidden area</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Formatting / Resizing is about to take place.All data will be destroyed. Press cancel if you do not wish to continue.</source>
        <translation>Formatting / Resizing is about to take place.All data will be destroyed. Press cancel if you do not wish to continue.</translation>
    </message>
    <message>
        <source>Formatting......</source>
        <translation>Formatting......</translation>
    </message>
    <message>
        <source>Get Capacity error</source>
        <translation>Get Capacity error</translation>
    </message>
    <message>
        <source>Get Hint error!</source>
        <translation>Get Hint error!</translation>
    </message>
    <message>
        <source>Get drive info error</source>
        <translation>Get drive info error</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>Hint:</source>
        <translation>Hint:</translation>
    </message>
    <message>
        <source>If next password fails, the disk will be formatted.</source>
        <translation>If next password fails, the disk will be formatted.</translation>
    </message>
    <message>
        <source>If you disable password, the secure data will be not protected.Do you want to continue?</source>
        <translation>If you disable password, the secure data will be not protected.Do you want to continue?</translation>
    </message>
    <message>
        <source>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), Please remove device from USB port and re-plug in again then press OK. Otherwise, press Cancel.</source>
        <translation>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), Please remove device from USB port and re-plug in again then press OK. Otherwise, press Cancel.</translation>
    </message>
    <message>
        <source>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), press OK. Otherwise, press Cancel</source>
        <translation>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), press OK. Otherwise, press Cancel.</translation>
    </message>
    <message>
        <source>Input parameter error</source>
        <translation>Input parameter error</translation>
    </message>
    <message>
        <source>Locker Application already running</source>
        <translation>The Application is already running</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Login error</source>
        <translation>Login error</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>Logout error</source>
        <translation>Logout error</translation>
    </message>
    <message>
        <source>Multi devices are detected!</source>
        <translation>Multi devices are detected!</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>New Password</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Old Password</source>
        <translation>Old Password</translation>
    </message>
    <message>
        <source>Partition is already login</source>
        <translation>Partition is already login</translation>
    </message>
    <message>
        <source>Partition is already logout</source>
        <translation>Partition is already logout</translation>
    </message>
    <message>
        <source>Password error please try again. Error time:</source>
        <translation>Password error please try again.
Error time: </translation>
    </message>
    <message>
        <source>Password was existed</source>
        <translation>Password was existed</translation>
    </message>
    <message>
        <source>Password was not existed</source>
        <translation>Password was not existed</translation>
    </message>
    <message>
        <source>Please confirm new password!</source>
        <translation>Please confirm new password!</translation>
    </message>
    <message>
        <source>Please enter new password</source>
        <translation>Please enter new password</translation>
    </message>
    <message>
        <source>Please enter new password!</source>
        <translation>Please enter new password!</translation>
    </message>
    <message>
        <source>Please enter old password!</source>
        <translation>Please enter old password!</translation>
    </message>
    <message>
        <source>Please enter password!</source>
        <translation>Please enter password!</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before completion. The format may be corrupted.</source>
        <translation>Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before completion. The format may be corrupted.</translation>
    </message>
    <message>
        <source>Retype Password</source>
        <translation>Retype Password</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>Secure</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>Set Password</translation>
    </message>
    <message>
        <source>Set new password successfully!</source>
        <translation>Set new password successfully!</translation>
    </message>
    <message>
        <source>Set password error</source>
        <translation>Set password error</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>The device had been used by another program</source>
        <translation>The device had been used by another program</translation>
    </message>
    <message>
        <source>The device is unready</source>
        <translation>The device is unready</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Wrong password</translation>
    </message>
</context>
</TS>
