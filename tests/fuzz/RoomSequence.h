// What the room's message-sequence fuzz targets share: the input is a
// sequence of room messages handed to one room without a network, a host
// (player 0 of 4) when byte 0 is even, else a guest (player 2 of 4, after its
// initial message). Each message: direction (1 to the host, else from it),
// sender, number, length (16 bits, big-endian), payload. After each message
// the engine clock moves on a second and the given tick runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngMainClock.h"
#include "MpPreGame.h"

template <typename Tick>
void FuzzRoomSequence(MpPreGameControl* room, const uint8_t* data, size_t size, Tick tick) {
  if (size < 1) return;
  const bool hosting = (data[0] & 1) == 0;
  if (hosting) {
    room->SetupWithoutNetwork(1, 0, 4);
  } else {
    room->SetupWithoutNetwork(0, 2, 4);
    const unsigned char players = 4;
    room->IncomingMessage(nullptr, 0, 0, MP_PG_INITIAL_MSG_C, &players, 1, 0);
  }
  size_t at = 1;
  while (at + 5 <= size) {
    const char to_host = data[at] & 1;
    const char sender = static_cast<char>(data[at + 1] % 4);
    const unsigned char number = data[at + 2];
    const size_t length = (static_cast<size_t>(data[at + 3]) << 8) | data[at + 4];
    at += 5;
    if (length > size - at) break;
    room->IncomingMessage(nullptr, hosting ? to_host : 0, hosting ? sender : 0, number, data + at,
                          static_cast<EngUInt32>(length), 0);
    at += length;
    eng_main_current_time += 1.0;
    tick(room);
  }
}
