/*
 * Runs one TCP connection as two independent chains of asynchronous calls. read() fills
 * readBuffer_; handleBytes() cuts the bytes into frames, decodes them, hands them to the listener
 * and starts the next read. send() frames a message and sendRaw() queues it in writes_, which
 * write() empties one entry at a time. Every way of closing meets in end(), where open_ turns
 * false for good. The object must already be held by a shared_ptr when start() is called, since
 * the pending reads and writes keep it alive through shared_from_this().
 */
#include "server/PeerConnection.h"

#include "envelope/ClientCommon.pb.h"
#include "platform/log/Log.h"
#include "protocol/runtime/FramePrefix.h"

#include <algorithm>
#include <atomic>

namespace ombrel::server {

namespace {
constexpr std::string_view kTag = "Server";
std::atomic<std::uint64_t> nextConnectionId{1};

// Never above the general cap, whatever the settings say.
std::size_t preLogInCap(const ConnectionLimits& limits) {
    return std::min(limits.maxFrameSizeBeforeLogIn, limits.maxFrameSize);
}
}  // namespace

PeerConnection::PeerConnection(asio::ip::tcp::socket socket, ConnectionLimits limits,
                               std::shared_ptr<ConnectionFaultLog> faults)
    : socket_(std::move(socket)),
      limits_(limits),
      faults_(std::move(faults)),
      reader_(preLogInCap(limits_)),
      idleTimer_(socket_.get_executor()),
      id_(nextConnectionId++) {
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void PeerConnection::start(std::weak_ptr<PeerConnectionListener> listener) {
    listener_ = std::move(listener);
    armIdleTimer();
    read();
}

void PeerConnection::setAuthenticated(bool authenticated) {
    reader_.setMaxFrameSize(authenticated ? limits_.maxFrameSize : preLogInCap(limits_));
}

void PeerConnection::armIdleTimer() {
    if (limits_.idleTimeout <= std::chrono::milliseconds::zero()) {
        return;
    }
    // A new expiry cancels the wait before it, whose handler then gets an error and returns. Only
    // a complete frame re-arms the timer, so bytes that trickle in without finishing one do not
    // put off the close.
    idleTimer_.expires_after(limits_.idleTimeout);
    // A weak pointer, so that a waiting timer does not by itself keep the connection alive.
    idleTimer_.async_wait([weak = weak_from_this()](asio::error_code error) {
        auto self = weak.lock();
        if (!self || error || !self->open_) {
            return;
        }
        platform::log::info(kTag, "no frame within the idle time-out: connection closed");
        self->close();
    });
}

void PeerConnection::refuse(std::string_view reason) {
    if (faults_) {
        faults_->note(reason);
    } else {
        platform::log::warning(kTag, std::string(reason) + ": connection closed");
    }
    close();
}

void PeerConnection::read() {
    socket_.async_read_some(asio::buffer(readBuffer_),
                            [self = shared_from_this()](asio::error_code error, std::size_t count) {
                                if (error) {
                                    self->close();
                                    return;
                                }
                                self->handleBytes(count);
                            });
}

void PeerConnection::handleBytes(std::size_t count) {
    reader_.append(std::string_view(readBuffer_.data(), count));
    std::string body;
    // One read may bring several frames, or only a part of one. The next read starts after the
    // loop, so readBuffer_ is not refilled while its bytes are being handled.
    for (;;) {
        auto status = reader_.next(body);
        if (status == FrameReader::Status::NeedMore) {
            break;
        }
        if (status != FrameReader::Status::Frame) {
            refuse(status == FrameReader::Status::Oversize ? "frame above the size cap"
                                                           : "malformed frame length");
            return;
        }
        armIdleTimer();
        OMClientMessageDown message;
        if (!message.ParseFromString(body)) {
            refuse("undecodable message");
            return;
        }
        if (auto listener = listener_.lock()) {
            listener->peerConnectionDidReceive(*this, message);
        }
        // The listener may have closed the connection from its callback: the frames still buffered
        // are then left alone and no read follows.
        if (!open_) {
            return;
        }
    }
    read();
}

void PeerConnection::send(const OMClientMessageUp& message) {
    std::string frame = protocol::FramePrefix::frame(message.SerializeAsString());
    if (writeChunk_ == 0) {
        sendRaw(std::move(frame));
        return;
    }
    // With a chunk of 4, a frame of 10 bytes is queued as pieces of 4, 4 and 2, each sent by its
    // own async_write.
    for (std::size_t start = 0; start < frame.size(); start += writeChunk_) {
        sendRaw(frame.substr(start, writeChunk_));
    }
}

void PeerConnection::sendRaw(std::string bytes) {
    if (!open_ || closeWhenWritten_ || closing_) {
        return;
    }
    // The entry being written still counts. With the default cap of 4194304 and 4194000 bytes
    // queued, 304 more are accepted and 305 are not.
    if (queuedBytes_ + bytes.size() > limits_.maxQueuedWriteBytes) {
        // The caller may be walking the server's connections: the close comes after.
        closing_ = true;
        // The first entry stays while a write is under way, because async_write reads from its
        // memory. From here on closing_ turns further sends away, so the close is posted once.
        writes_.erase(writes_.begin() + (writing_ ? 1 : 0), writes_.end());
        queuedBytes_ = writes_.empty() ? 0 : writes_.front().size();
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->refuse("peer reads too slowly, write queue over its cap");
        });
        return;
    }
    queuedBytes_ += bytes.size();
    writes_.push_back(std::move(bytes));
    if (!writing_) {
        write();
    }
}

void PeerConnection::write() {
    // writing_ stays true from one entry to the next and falls only here or on an error, so there
    // is one async_write at a time and pieces cannot interleave.
    if (writes_.empty() || !open_) {
        writing_ = false;
        if (closeWhenWritten_) {
            close();
        }
        return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writes_.front()),
                      [self = shared_from_this()](asio::error_code error, std::size_t) {
                          // The front is still the entry just written: new ones join at the back,
                          // and both places that trim the queue spare the first while writing_ is
                          // set.
                          self->queuedBytes_ -= self->writes_.front().size();
                          self->writes_.pop_front();
                          if (error) {
                              self->writing_ = false;
                              self->close();
                              return;
                          }
                          self->write();
                      });
}

void PeerConnection::closeAfterWrites() {
    closeWhenWritten_ = true;
    // No write under way means an empty queue, so the close can come now; otherwise write() closes
    // once it finds the queue empty.
    if (!writing_) {
        close();
    }
}

void PeerConnection::reset() {
    end(false);
}

void PeerConnection::close() {
    end(true);
}

void PeerConnection::end(bool orderly) {
    if (!open_) {
        return;
    }
    // Set before the listener is told, so that a close() from inside its callback returns at once
    // and it is not told twice.
    open_ = false;
    asio::error_code ignored;
    idleTimer_.cancel();
    if (orderly) {
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    } else {
        // No lingering: the close sends a reset instead of the end of the stream.
        socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    }
    socket_.close(ignored);
    // The write under way still owns its buffer until its handler runs.
    writes_.erase(writes_.begin() + (writing_ && !writes_.empty() ? 1 : 0), writes_.end());
    queuedBytes_ = writes_.empty() ? 0 : writes_.front().size();
    if (auto listener = listener_.lock()) {
        listener->peerConnectionDidClose(*this);
    }
}

}  // namespace ombrel::server
