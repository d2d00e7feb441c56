// The datagrams of a UDP socket read many to a system call (recvmmsg) and
// taken one by one, and small answers sent many to a call (sendmmsg): a
// peer that a flood of connection requests reaches spends one read and one
// send on a batch of them instead of one each (Linux).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MpNetDatagramBatch {
 public:
  // Datagrams of up to datagram_size bytes (a longer one is read cut short
  // and reported as such), at most most_per_read to a read. The batch starts
  // small and grows while reads fill it, so that a quiet peer holds little.
  MpNetDatagramBatch(size_t datagram_size, size_t most_per_read);

  // Reads what the socket holds, up to the batch's size, in place of what
  // the batch held: the count read, 0 when nothing waits, -1 on an error.
  int Read(int socket);
  // The next datagram read and not yet taken or dropped; false when none is left.
  bool Next(size_t* index);
  bool Empty() const { return next_ >= count_; }

  size_t Count() const { return count_; }
  const std::uint8_t* Data(size_t i) const { return &buffer_[i * datagram_size_]; }
  size_t Length(size_t i) const { return headers_[i].msg_len; }
  bool Truncated(size_t i) const { return (headers_[i].msg_hdr.msg_flags & MSG_TRUNC) != 0; }
  const sockaddr_in& From(size_t i) const { return from_[i]; }
  // Keeps datagram i from Next (its work is done).
  void Drop(size_t i) { dropped_[i] = true; }

 private:
  void Resize(size_t slots);

  size_t datagram_size_, most_per_read_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // left uninitialised: a slot's pages are touched when a datagram lands
  std::vector<iovec> vectors_;
  std::vector<sockaddr_in> from_;
  std::vector<mmsghdr> headers_;
  std::vector<bool> dropped_;
  size_t count_ = 0, next_ = 0;
};

// Small datagrams to many addresses, sent together.
class MpNetDatagramSends {
 public:
  enum { kMostBytes = 32 };
  explicit MpNetDatagramSends(size_t most) : most_(most) {}
  // False when full or the datagram is larger than kMostBytes.
  bool Add(const sockaddr_in& to, const std::uint8_t* data, size_t length);
  // Sends what was added and forgets it: the count the system took. One the
  // system refuses is skipped; a full send buffer drops the rest, as it
  // drops a single send.
  size_t Send(int socket);
  size_t Count() const { return items_.size(); }

 private:
  struct Item {
    sockaddr_in to;
    std::uint8_t bytes[kMostBytes];
    size_t length;
  };
  size_t most_;
  std::vector<Item> items_;
  std::vector<iovec> vectors_;
  std::vector<mmsghdr> headers_;
};
