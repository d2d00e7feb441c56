// The datagrams of a UDP socket read many to a system call (recvmmsg) and
// taken one by one, and datagrams sent many to a call (sendmmsg): a peer
// that a flood of connection requests reaches spends one read and one send
// on a batch of them instead of one each, and a server's round sends its
// datagrams to all its links with one call (Linux).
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

// Datagrams to many addresses, sent together: each copied in as it is
// added, all sent with one system call.
class MpNetDatagramSends {
 public:
  // At most `most` datagrams of up to datagram_size bytes each.
  MpNetDatagramSends(size_t most, size_t datagram_size);
  // False when full or the datagram is larger than the batch takes.
  bool Add(const sockaddr_in& to, const std::uint8_t* data, size_t length);
  // The same for a datagram in parts.
  bool Add(const sockaddr_in& to, const iovec* parts, size_t count);
  // Sends what was added and forgets it: the count the system took. One the
  // system refuses is skipped; a full send buffer drops the rest, as it
  // drops a single send.
  size_t Send(int socket);
  size_t Count() const { return items_.size(); }
  size_t DatagramSize() const { return datagram_size_; }

 private:
  struct Item {
    sockaddr_in to;
    size_t length;
  };
  size_t most_, datagram_size_;
  std::vector<Item> items_;
  std::vector<std::uint8_t> bytes_;  // datagram i at i * datagram_size_; grows as datagrams are added
  std::vector<iovec> vectors_;
  std::vector<mmsghdr> headers_;
};
