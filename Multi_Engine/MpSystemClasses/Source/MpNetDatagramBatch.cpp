/*
 * Moves UDP datagrams between a socket and fixed-size slots, many to a system call. On the
 * receiving side Read refills the slots and Next walks over those not dropped; a slot's contents
 * last until the following Read. On the sending side Add copies datagrams into slots and Send
 * passes them to the kernel and empties the batch. Buffers are kept for reuse, and neither class
 * locks.
 */
#include "MpNetDatagramBatch.h"

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {

// A quiet peer's batch; it doubles up to the most a read takes.
const size_t kFirstSlots = 8;

}  // namespace

MpNetDatagramBatch::MpNetDatagramBatch(size_t datagram_size, size_t most_per_read)
    : datagram_size_(std::max<size_t>(1, datagram_size)), most_per_read_(std::max<size_t>(1, most_per_read)) {
  Resize(std::min(kFirstSlots, most_per_read_));
}

void MpNetDatagramBatch::Resize(size_t slots) {
  // The old contents are not copied, so this may run only when the held datagrams are finished
  // with.
  buffer_.reset(new std::uint8_t[slots * datagram_size_]);
  vectors_.resize(slots);
  from_.resize(slots);
  headers_.resize(slots);
  dropped_.assign(slots, false);
}

int MpNetDatagramBatch::Read(int socket) {
  // The last read filled the batch: the socket held more, this one takes more.
  if (count_ == vectors_.size() && count_ < most_per_read_) Resize(std::min(count_ * 2, most_per_read_));
  // Cleared before the call, so a failed read leaves an empty batch. With a most of 100, full
  // reads grow it 8, 16, 32, 64, 100.
  count_ = next_ = 0;
  const size_t slots = vectors_.size();
  // Set up afresh for each read: the kernel overwrites the name length and flags, and Resize may
  // have moved the arrays.
  for (size_t i = 0; i < slots; i++) {
    vectors_[i].iov_base = &buffer_[i * datagram_size_];
    vectors_[i].iov_len = datagram_size_;
    memset(&headers_[i], 0, sizeof(headers_[i]));
    headers_[i].msg_hdr.msg_name = &from_[i];
    headers_[i].msg_hdr.msg_namelen = sizeof(from_[i]);
    headers_[i].msg_hdr.msg_iov = &vectors_[i];
    headers_[i].msg_hdr.msg_iovlen = 1;
    dropped_[i] = false;
  }
  const int n = recvmmsg(socket, headers_.data(), static_cast<unsigned>(slots), MSG_DONTWAIT, nullptr);
  // An interrupted call counts as nothing waiting; the next Read tries again.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
  count_ = static_cast<size_t>(n);
  return n;
}

bool MpNetDatagramBatch::Next(size_t* index) {
  while (next_ < count_) {
    // Advances before the dropped check, so a datagram is handed out at most once per read.
    const size_t i = next_++;
    if (dropped_[i]) continue;
    *index = i;
    return true;
  }
  return false;
}

MpNetDatagramSends::MpNetDatagramSends(size_t most, size_t datagram_size)
    : most_(std::max<size_t>(1, most)), datagram_size_(std::max<size_t>(1, datagram_size)) {}

bool MpNetDatagramSends::Add(const sockaddr_in& to, const std::uint8_t* data, size_t length) {
  iovec part{const_cast<std::uint8_t*>(data), length};
  return Add(to, &part, 1);
}

bool MpNetDatagramSends::Add(const sockaddr_in& to, const iovec* parts, size_t count) {
  size_t length = 0;
  for (size_t i = 0; i < count; i++) length += parts[i].iov_len;
  // Checked before any copying, so a refused datagram leaves the batch unchanged.
  if (items_.size() >= most_ || length > datagram_size_) return false;
  const size_t at = items_.size() * datagram_size_;
  // Growing may move the bytes, which is why Send, not Add, builds the pointers into them.
  if (bytes_.size() < at + datagram_size_) bytes_.resize(at + datagram_size_);
  size_t offset = at;
  for (size_t i = 0; i < count; i++) {
    // An empty part may have a null base, and its offset may lie just past the end of bytes_.
    if (parts[i].iov_len > 0) memcpy(&bytes_[offset], parts[i].iov_base, parts[i].iov_len);
    offset += parts[i].iov_len;
  }
  items_.push_back({to, length});
  return true;
}

size_t MpNetDatagramSends::Send(int socket) {
  const size_t count = items_.size();
  vectors_.resize(count);
  headers_.resize(count);
  for (size_t i = 0; i < count; i++) {
    vectors_[i].iov_base = &bytes_[i * datagram_size_];
    vectors_[i].iov_len = items_[i].length;
    memset(&headers_[i], 0, sizeof(headers_[i]));
    headers_[i].msg_hdr.msg_name = &items_[i].to;
    headers_[i].msg_hdr.msg_namelen = sizeof(items_[i].to);
    headers_[i].msg_hdr.msg_iov = &vectors_[i];
    headers_[i].msg_hdr.msg_iovlen = 1;
  }
  size_t done = 0, sent = 0;
  // The kernel may take only some. If 5 are queued, 2 go, the third is refused and the last 2 go,
  // done ends at 5 and sent at 4. EINTR changes neither, so the same datagram is tried again.
  while (done < count) {
    const int n = sendmmsg(socket, &headers_[done], static_cast<unsigned>(count - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
      break;
    } else if (!(n < 0 && errno == EINTR)) {
      done++;  // refused for its address: the others still go
    }
  }
  items_.clear();
  return sent;
}
