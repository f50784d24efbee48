<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source> Successfully!</source>
        <translation> 成功！</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>更改密码</translation>
    </message>
    <message>
        <source>Change Password error</source>
        <translation>更改密码错误</translation>
    </message>
    <message>
        <source>Change password successfully!</source>
        <translation>密码更改成功！</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Configure Size</source>
        <translation>设置容量</translation>
    </message>
    <message>
        <source>Configure size fail!

Error code = </source>
        <translation>设置容量失败！

错误代码 = </translation>
    </message>
    <message>
        <source>Configure size successfully!</source>
        <translation>设置容量成功！</translation>
    </message>
    <message>
        <source>Default password: 9748</source>
        <translation>默认密码：9748</translation>
    </message>
    <message>
        <source>Device Error</source>
        <translation>设备错误</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>找不到设备</translation>
    </message>
    <message>
        <source>Device removed!</source>
        <translation>设备已移除！</translation>
    </message>
    <message>
        <source>Device reset finished!</source>
        <translation>设备重置完成！</translation>
    </message>
    <message>
        <source>Disable Password</source>
        <translation>禁用密码</translation>
    </message>
    <message>
        <source>Disable password successfully!</source>
        <translation>禁用密码成功！</translation>
    </message>
    <message>
        <source>Drive Letter not found</source>
        <translation>找不到驱动器号</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>输入密码</translation>
    </message>
    <message>
        <source>Error in reading hidden area</source>
        <translation>读取隐藏区错误</translation>
    </message>
    <message>
        <source>Error in writing hidden area</source>
        <translation>写入隐藏区错误</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Formatting / Resizing is about to take place.All data will be destroyed. Press cancel if you do not wish to continue.</source>
        <translation>即将进行格式化／调整容量，所有数据将被清除。如果不想继续，请按取消。</translation>
    </message>
    <message>
        <source>Formatting......</source>
        <translation>格式化中......</translation>
    </message>
    <message>
        <source>Get Capacity error</source>
        <translation>读取容量错误</translation>
    </message>
    <message>
        <source>Get Hint error!</source>
        <translation>读取密码提示错误！</translation>
    </message>
    <message>
        <source>Get drive info error</source>
        <translation>读取磁盘信息错误</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Hint:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>If next password fails, the disk will be formatted.</source>
        <translation>如果下一次密码错误，磁盘将被格式化。</translation>
    </message>
    <message>
        <source>If you disable password, the secure data will be not protected.Do you want to continue?</source>
        <translation>禁用密码后，安全区的数据将不受保护。是否继续？</translation>
    </message>
    <message>
        <source>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), Please remove device from USB port and re-plug in again then press OK. Otherwise, press Cancel.</source>
        <translation>如果要将分区转换为 NTFS 格式（仅限容量 &gt; 13GB），请将设备从 USB 端口拔出并重新插入，然后按确定。否则请按取消。</translation>
    </message>
    <message>
        <source>If you like your partition(s) to be convert to NTFS format (capacity &gt; 13GB only), press OK. Otherwise, press Cancel</source>
        <translation>如果要将分区转换为 NTFS 格式（仅限容量 &gt; 13GB），请按确定。否则请按取消。</translation>
    </message>
    <message>
        <source>Input parameter error</source>
        <translation>输入参数错误</translation>
    </message>
    <message>
        <source>Locker Application already running</source>
        <translation>应用程序已在运行</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Login error</source>
        <translation>登录错误</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>Logout error</source>
        <translation>注销错误</translation>
    </message>
    <message>
        <source>Multi devices are detected!</source>
        <translation>检测到多个设备！</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Old Password</source>
        <translation>旧密码</translation>
    </message>
    <message>
        <source>Partition is already login</source>
        <translation>分区已登录</translation>
    </message>
    <message>
        <source>Partition is already logout</source>
        <translation>分区已注销</translation>
    </message>
    <message>
        <source>Password error please try again. Error time:</source>
        <translation>密码错误，请重试。
错误次数：</translation>
    </message>
    <message>
        <source>Password was existed</source>
        <translation>密码已存在</translation>
    </message>
    <message>
        <source>Password was not existed</source>
        <translation>密码不存在</translation>
    </message>
    <message>
        <source>Please confirm new password!</source>
        <translation>请确认新密码！</translation>
    </message>
    <message>
        <source>Please enter new password</source>
        <translation>请输入新密码</translation>
    </message>
    <message>
        <source>Please enter new password!</source>
        <translation>请输入新密码！</translation>
    </message>
    <message>
        <source>Please enter old password!</source>
        <translation>请输入旧密码！</translation>
    </message>
    <message>
        <source>Please enter password!</source>
        <translation>请输入密码！</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>公开区</translation>
    </message>
    <message>
        <source>Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before completion. The format may be corrupted.</source>
        <translation>密码错误次数已达上限，设备即将重置！完成前请勿拔出设备，否则格式可能损坏。</translation>
    </message>
    <message>
        <source>Retype Password</source>
        <translation>再次输入密码</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>安全区</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>设置密码</translation>
    </message>
    <message>
        <source>Set new password successfully!</source>
        <translation>设置新密码成功！</translation>
    </message>
    <message>
        <source>Set password error</source>
        <translation>设置密码错误</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>The device had been used by another program</source>
        <translation>设备正被其他程序使用</translation>
    </message>
    <message>
        <source>The device is unready</source>
        <translation>设备尚未就绪</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>密码错误</translation>
    </message>
</context>
</TS>
