#pragma once

// After a removal notice: lists the devices up to 6 times, 1 s apart, until the first
// listed device shows the managed secure letter again. false when it never does.
bool ManagedDeviceStillListed();
