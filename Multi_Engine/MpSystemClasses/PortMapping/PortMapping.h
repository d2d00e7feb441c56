// UPnP port mapping: so that other players reach the lobby port through a
// home router, a worker thread asks the router (an Internet Gateway Device,
// through miniupnpc) for UDP and TCP mappings of the port, reuses or
// replaces mappings that are already there, and reads back the external
// port. The main thread only polls PortMappingThreadedHasLocalPortBeenOpened2.
//
// Mappings the worker adds carry a lease (PORT_MAPPING_LEASE_SECONDS) that
// the worker renews at half time on the engine clock while the program
// runs, so a crashed game leaves nothing open for long; at shutdown
// PortMappingThreadedFinalExit removes every mapping it reported open.
#pragma once

#include <atomic>
#include <cstdint>

#include "EngThread.h"

struct UPNPDev;
struct UPNPUrls;
struct IGDdatas;

enum PortMappingProtocol { PORT_MAPPING_UDP = 1, PORT_MAPPING_TCP = 2 };

enum {
  PORT_MAPPING_LEASE_SECONDS = 3600,
  PORT_MAPPING_DISCOVER_MS = 500,
  PORT_MAPPING_MAX_FAILED_TRIES = 10,
};

// One use of the router: discovery, the chosen gateway and the mapping
// calls over miniupnpc. Every mapping call needs a chosen gateway.
class UPnPObject {
 public:
  explicit UPnPObject(char debug);
  ~UPnPObject();
  UPnPObject(const UPnPObject&) = delete;
  UPnPObject& operator=(const UPnPObject&) = delete;

  // The number of devices found in 500 ms; with none, *no_devices is set
  // when miniupnpc reported no error.
  int DiscoverDevices(char* no_devices);
  // Chooses a gateway among the devices found; false when there is none.
  bool GetValidIGD();
  // Adds a mapping external -> internal_client:internal with our lease.
  bool AddPortMapping(std::uint16_t external_port, std::uint16_t internal_port, const char* internal_client,
                      const char* protocol, const char* description);
  bool DeletePortMapping(std::uint16_t external_port, const char* protocol);
  // Reads a mapping: false on a router error (outputs cleared); true with an
  // empty client when the router has no such mapping. lease may be null.
  bool GetSpecificPortMappingEntry(std::uint16_t external_port, const char* protocol, char* internal_client,
                                   std::uint16_t* internal_port, char* description, char* enabled,
                                   unsigned* lease = nullptr);
  // True with *exists set when the router answered either way.
  bool DoesSpecificPortMappingEntryExist(std::uint16_t external_port, const char* protocol, char* exists);
  int GetPortMappingNumberOfEntries();
  const char* LanAddress() const { return lan_address_; }

 private:
  bool SetupOk() const;
  char debug_;
  UPNPDev* devices_ = nullptr;
  UPNPUrls* urls_ = nullptr;
  IGDdatas* data_ = nullptr;
  char lan_address_[16];
};

class PortMappingThreadedClass : public EngThread {
 public:
  enum : char { IDLE = 0, OPENING = 1, DONE = 2, DONE_TOO = 3 };
  explicit PortMappingThreadedClass(char debug);
  ~PortMappingThreadedClass() override;

  char InitCB() override;
  char TickCB() override;
  void ExitCB(char exiting) override;

  // The worker's side of the poll: 1 open (outputs filled), -1 no UPnP
  // device, 0 pending or failed.
  int HasLocalPortBeenOpened2(int port, std::uint16_t* external_port, char* lan_address, const char* description);
  bool DoOpenLocalPort();
  // Re-adds the mappings the worker added, for another lease.
  bool RenewMappings();
  void Exit(char remove);
  void ResetVars();

  char GetState() const { return state_; }
  // Engine seconds at which the next renewal is due (0 without one).
  double GetRenewTime() const { return renew_time_; }

 private:
  char debug_;
  // The poll reads these while the worker writes them; the results are
  // written before the state moves to DONE.
  std::atomic<char> opened_{0};
  std::atomic<char> found_open_{0};
  std::atomic<char> no_devices_{0};
  std::uint16_t external_port_ = 0;
  char lan_address_[16];
  std::atomic<char> state_{IDLE};
  std::uint16_t failed_tries_ = 0;
  std::uint16_t local_port_ = 0;
  char description_[40];
  std::atomic<double> renew_time_{0};
  double next_tick_log_ = 0;
};

// Does nothing and gives true.
bool PortMappingThreadedInit();
// Polled until it gives 1 (open: external port and LAN address of 16 chars
// filled) or -1 (no UPnP device on the network); 0 means pending or failed.
int PortMappingThreadedHasLocalPortBeenOpened2(int port, std::uint16_t* external_port, char* lan_address,
                                               const char* description, char debug);
// Stops and deletes the worker; the mappings stay (and stop being renewed).
void PortMappingThreadedExit();
// At shutdown, after PortMappingThreadedExit: removes the UDP and TCP
// mappings of every port reported open. remove 0 is accepted for the
// caller's option but the mappings are removed all the same, so that the
// router is left as it was found.
void PortMappingThreadedFinalExit(char remove);
// Removes one mapping ("UDP", "TCP", or "BOT" for both) with up to five tries.
bool PortMappingThreadedRemoveMapping(int port, const char* protocol, char debug);
