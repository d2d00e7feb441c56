// Sleep and wake through logind on the system D-Bus (sd-bus).
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngPower_MAC.h"
#include "EngProgram.h"

namespace {

const char* const kLogindName = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";

char epe_registered_for_notifications_mac = 0;
char epe_system_sleeping = 0;
sd_bus* epe_bus = nullptr;
sd_bus_slot* epe_signal_slot = nullptr;
// -1 means no lock is held; this descriptor alone decides what EngPowerEventsHasInhibitor_MAC
// answers.
int epe_inhibitor_fd = -1;
std::string epe_bus_address;
char epe_no_bus_logged = 0;
char epe_dispatch_error_logged = 0;
char epe_no_inhibitor_logged = 0;

// A delay lock: logind waits (up to its own limit) until it is closed, so the
// graphics are released before the machine sleeps.
void TakeInhibitor() {
  // A lock already held is kept. Taking another would overwrite its descriptor, and the first
  // could then never be closed to let the machine sleep.
  if (!epe_bus || epe_inhibitor_fd >= 0) return;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int r = sd_bus_call_method(epe_bus, kLogindName, kLogindPath, kLogindManager, "Inhibit", &error, &reply, "ssss",
                             "sleep", "Fernhollow Hearts", "Releasing the graphics before sleep", "delay");
  if (r >= 0) {
    int fd = -1;
    // The descriptor read out belongs to the reply and is closed when that is unreferenced below,
    // so a duplicate is kept. The 3 keeps it clear of the standard streams, and close-on-exec
    // stops a started program from inheriting the lock and holding up sleep.
    if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) epe_inhibitor_fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  } else if (!epe_no_inhibitor_logged) {
    epe_no_inhibitor_logged = 1;
    DebugInfoAlt(__PRETTY_FUNCTION__, "No sleep inhibitor from logind (%s).",
                 error.message ? error.message : strerror(-r));
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
}

void ReleaseInhibitor() {
  // Closing the descriptor is what gives the lock up. The reset to -1 makes a second call harmless
  // and lets TakeInhibitor ask again.
  if (epe_inhibitor_fd >= 0) close(epe_inhibitor_fd);
  epe_inhibitor_fd = -1;
}

// Runs inside sd_bus_process, called from EngPowerEventsDispatch_MAC. The signal's one boolean is
// true before sleep and false after waking, and it is turned into the matching power message for
// EngPowerEventsCB_MAC.
int PrepareForSleepSignal(sd_bus_message* message, void*, sd_bus_error*) {
  int going_to_sleep = 0;
  if (sd_bus_message_read(message, "b", &going_to_sleep) < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad PrepareForSleep signal.");
    return 0;
  }
  EngPowerEventsCB_MAC(nullptr, 0,
                       going_to_sleep ? ENG_POWER_SYSTEM_WILL_SLEEP : ENG_POWER_SYSTEM_HAS_POWERED_ON, 0);
  return 0;
}

int OpenBus(sd_bus** bus) {
  if (epe_bus_address.empty()) return sd_bus_open_system(bus);
  sd_bus* b = nullptr;
  int r = sd_bus_new(&b);
  if (r < 0) return r;
  // Marking the connection as a bus client makes sd-bus introduce itself to the bus daemon, which
  // must happen before signals can be routed to it. The first failing step ends the chain with its
  // error in r, and the caller's pointer stays untouched.
  if ((r = sd_bus_set_address(b, epe_bus_address.c_str())) < 0 || (r = sd_bus_set_bus_client(b, 1)) < 0 ||
      (r = sd_bus_start(b)) < 0) {
    sd_bus_unref(b);
    return r;
  }
  *bus = b;
  return 0;
}

}  // namespace

// Read only when a bus is opened, so it has to be set before registering; a live connection is not
// moved.
void EngPowerEventsSetBusAddress_MAC(const char* address) { epe_bus_address = address ? address : ""; }

char EngPowerEventsIsRegistered_MAC() { return epe_registered_for_notifications_mac; }

char EngPowerEventsHasInhibitor_MAC() { return epe_inhibitor_fd >= 0 ? 1 : 0; }

char EngPowerEventsRegisterForNotifications_MAC() {
  if (epe_registered_for_notifications_mac) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already registered.");
    return 0;
  }
  sd_bus* bus = nullptr;
  int r = OpenBus(&bus);
  if (r < 0) {
    // Containers and build machines often have no system bus: the game runs on without sleep events.
    if (!epe_no_bus_logged) {
      DebugInfoAlt(__PRETTY_FUNCTION__, "No system bus (%s): sleep and wake will not be noticed.", strerror(-r));
      epe_no_bus_logged = 1;
    }
    return 0;
  }
  // Asking for the slot ties the match to it: the signal is heard until the slot is unreferenced
  // on deregistering.
  r = sd_bus_match_signal(bus, &epe_signal_slot, kLogindName, kLogindPath, kLogindManager, "PrepareForSleep",
                          PrepareForSleepSignal, nullptr);
  if (r < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not listen for PrepareForSleep (%s).", strerror(-r));
    sd_bus_flush_close_unref(bus);
    return 0;
  }
  // Stored before TakeInhibitor, which does nothing without a bus. Failing to get the lock does
  // not undo the registration: sleep events still arrive, but logind does not wait for this
  // program.
  epe_bus = bus;
  epe_registered_for_notifications_mac = 1;
  epe_system_sleeping = 0;
  epe_no_inhibitor_logged = 0;
  TakeInhibitor();
  return 1;
}

void EngPowerEventsDeregisterNotifications_MAC() {
  if (!epe_registered_for_notifications_mac) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not registered.");
    return;
  }
  ReleaseInhibitor();
  // The slot holds its own reference to the bus, so it goes first. Both unref calls return null,
  // which clears the globals for a later registration.
  epe_signal_slot = sd_bus_slot_unref(epe_signal_slot);
  epe_bus = sd_bus_flush_close_unref(epe_bus);
  epe_registered_for_notifications_mac = 0;
  epe_system_sleeping = 0;
}

void EngPowerEventsDispatch_MAC() {
  if (!epe_registered_for_notifications_mac || !epe_bus) return;
  // Each sd_bus_process call handles at most one message and returns 0 when none is left. The
  // limit of 64 keeps a flood of messages from stalling the event pump; the rest wait for the next
  // dispatch.
  for (int i = 0; i < 64; i++) {
    int r = sd_bus_process(epe_bus, nullptr);
    if (r == 0) return;
    if (r < 0) {
      if (!epe_dispatch_error_logged) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bus connection failed (%s).", strerror(-r));
        epe_dispatch_error_logged = 1;
      }
      return;
    }
  }
}

void EngPowerEventsCB_MAC(void*, EngUInt32, EngUInt32 message_type, long) {
  if (!epe_registered_for_notifications_mac) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not registered for notifications!");
    return;
  }
  switch (message_type) {
    case ENG_POWER_CAN_SYSTEM_SLEEP:
      // logind does not ask first; nothing to refuse.
      break;
    case ENG_POWER_SYSTEM_WILL_SLEEP:
      // The flag pairs the calls: will-sleep, will-sleep, powered-on gives ComputerSleeping(1)
      // once, then ComputerSleeping(0) once.
      if (epe_system_sleeping) {
        DebugInfoAlt(__PRETTY_FUNCTION__, "System already sleeping.");
      } else {
        epe_system_sleeping = 1;
        if (eng_main_program) eng_main_program->ComputerSleeping(1);
      }
      // The graphics are released: let the machine sleep now.
      ReleaseInhibitor();
      break;
    case ENG_POWER_SYSTEM_HAS_POWERED_ON:
      if (!epe_system_sleeping) {
        DebugInfoAlt(__PRETTY_FUNCTION__, "System is not sleeping.");
      } else {
        epe_system_sleeping = 0;
        if (eng_main_program) eng_main_program->ComputerSleeping(0);
      }
      // The lock was given up for the sleep just ended, so the next one needs a new lock. After an
      // unmatched wake message the held one simply stays.
      TakeInhibitor();
      break;
    default:
      break;
  }
}
