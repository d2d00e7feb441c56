// Power events and the battery. Sleep and wake come from logind's
// PrepareForSleep signal on the system D-Bus (sd-bus), with a delay inhibitor
// so that the program can release its graphics before the machine sleeps;
// the signal is dispatched from the event pump, on the main thread. The
// battery is read from /sys/class/power_supply (the root can be set, so tests
// use a fake tree). No bus: logged once, no events. No battery: on mains.
#pragma once

#include "EngTypes.h"

struct BatteryDetails {
  char has_battery;
  char charging;
  char on_battery_power;
  EngInt32 percent;           // 0..100; -1 when the maximum is 0; 100 without a battery
  EngInt32 max_capacity;      // at least 0
  EngInt32 current_capacity;  // at least 0
};

// The power messages the callback handles.
enum : EngUInt32 {
  ENG_POWER_CAN_SYSTEM_SLEEP = 0xE0000270u,
  ENG_POWER_SYSTEM_WILL_SLEEP = 0xE0000280u,
  ENG_POWER_SYSTEM_HAS_POWERED_ON = 0xE0000300u,
};

// Connects to the bus, listens for PrepareForSleep and takes a delay
// inhibitor. 1 on success; 0 with "Already registered." or when there is no
// bus (logged once per run).
char EngPowerEventsRegisterForNotifications_MAC();
void EngPowerEventsDeregisterNotifications_MAC();
// A power message: will-sleep calls EngProgram::ComputerSleeping(1) once
// until the following has-powered-on, which calls ComputerSleeping(0).
void EngPowerEventsCB_MAC(void* refcon, EngUInt32 service, EngUInt32 message_type, long message_argument);
// Handles the bus messages that arrived, without waiting (the event pump calls it).
void EngPowerEventsDispatch_MAC();
char EngPowerEventsIsRegistered_MAC();
char EngPowerEventsHasInhibitor_MAC();
// The bus to use instead of the system bus (null: the system bus). Tests run a private bus.
void EngPowerEventsSetBusAddress_MAC(const char* address);

// Fills the record from the power-supply tree; answers the has-battery flag (0 for null).
char BatteryGetDetails_MAC(BatteryDetails* details);
// The folder read instead of /sys/class/power_supply (null restores it).
void BatterySetPowerSupplyRoot_MAC(const char* root);
