/*
 * Runs one TCP connection on two threads, with sending, closing and framed reads open to other
 * threads. The callback thread runs the io_context and drives the socket, the timers and the write
 * queue; public calls reach it as posted handlers. Received bytes enter buffer_, the delivery
 * thread shows the delegate a copy of the unread ones, and a consuming read takes them out. mutex_
 * guards buffer_ and its flags, and changed_ wakes whoever waits on them. A connector can be
 * opened once; end() settles the outcome, which the delivery thread sends back to the callback
 * thread for reporting.
 */
#include "toolkit/KTTCPConnector.h"

#include "platform/log/Log.h"
#include "platform/runloop/ThreadName.h"

#include <asio.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr std::string_view kLogTag = "KTTCPConnector";
constexpr std::string_view kCallbackThreadName = "delegateDispatchQueue";
constexpr std::string_view kDeliveryThreadName = "KTTCPDelivery";
constexpr std::int32_t kHighestPort = 65535;
// An emptied read buffer keeps its memory up to this much, so a single large
// frame does not pin its size for the rest of the connection.
constexpr std::size_t kRetainedBufferCapacity = 1024 * 1024;

platform::Error connectorError(KTTCPConnectorError code, std::string description) {
    return platform::Error(KTTCPConnectorErrorDomain, code, std::move(description));
}

platform::Error socketError(KTTCPConnectorError code, const asio::error_code& cause) {
    platform::Error error = connectorError(code, cause.message());
    error.userInfo["systemCode"] = cause.value();
    return error;
}

std::string describe(const platform::Error& error) {
    return error.domain + " " + std::to_string(error.code) + " : " + error.description;
}

}  // namespace

// Held by shared pointer so that it can outlive the connector. Both threads keep a reference,
// which is why handlers may capture a bare this: they run inside io_.run(), on a thread that holds
// the core alive.
class KTTCPConnector::Core {
  public:
    Core(KTTCPConnector* owner, KTTCPConnectorSettings settings)
        : settings_(std::move(settings)),
          work_(asio::make_work_guard(io_)),
          resolver_(io_),
          socket_(io_),
          connectTimer_(io_),
          closeTimer_(io_),
          chunk_(std::max<std::size_t>(settings_.readChunkSize, 1)),
          owner_(owner) {}

    ~Core() = default;

    const KTTCPConnectorSettings settings_;

    // --- any thread -------------------------------------------------------

    void open(const std::shared_ptr<Core>& self, const KTIPEndPoint& endPoint, Seconds timeout,
              platform::Error* error) {
        platform::log::info(kLogTag,
                            "CONNECTION - Connecting to endpoint : " + endPoint.description());
        // The end point is checked before opened_ is taken, so a refused host or port leaves the
        // connector free for another attempt. The exchange lets only one of several simultaneous
        // callers through. A refusal is reported through error alone, without a delegate call.
        std::optional<platform::Error> refusal;
        if (endPoint.host().empty()) {
            refusal = connectorError(KTTCPConnectorError::InvalidEndPoint, "The host is empty");
        } else if (endPoint.port() < 1 || endPoint.port() > kHighestPort) {
            refusal = connectorError(
                KTTCPConnectorError::InvalidEndPoint,
                "The port " + std::to_string(endPoint.port()) + " is outside 1 to 65535");
        } else if (opened_.exchange(true)) {
            refusal = connectorError(KTTCPConnectorError::AlreadyOpened,
                                     "The connector has been opened already");
        }
        if (refusal) {
            platform::log::error(kLogTag, "CONNECTION - Connection error : " + describe(*refusal));
            platform::setError(error, std::move(*refusal));
            return;
        }

        // The delivery thread first: a delegate may drop the connector from its
        // first callback, and shutdown must then find both threads made.
        deliveryThread_ = platform::startNamedThread(std::string(kDeliveryThreadName),
                                                     [self] { self->deliveryLoop(); });
        // The handler waits in io_ until the callback thread starts run(). Host and port are
        // copied because endPoint belongs to the caller.
        asio::post(io_, [this, host = endPoint.host(), port = endPoint.port(), timeout] {
            startConnect(host, static_cast<std::uint16_t>(port), timeout);
        });
        ioThread_ = platform::startNamedThread(std::string(kCallbackThreadName),
                                               [self] { self->io_.run(); });
    }

    void close(std::optional<platform::Error> error) {
        platform::log::info(kLogTag, "CONNECTION - Closing connection");
        // Before open no thread exists to run a posted close, so the call changes nothing and a
        // later open still works.
        if (!opened_.load()) {
            return;
        }
        {
            // From now on no new delivery starts; the one running finishes.
            std::lock_guard lock(mutex_);
            localClose_ = true;
        }
        asio::post(io_,
                   [this, error = std::move(error)]() mutable { requestClose(std::move(error)); });
    }

    void send(Bytes data) {
        if (data.empty()) {
            return;
        }
        asio::post(io_, [this, data = std::move(data)]() mutable { queueWrite(std::move(data)); });
    }

    bool connected() const { return connected_.load(); }

    Bytes read(std::size_t n, bool consume) {
        // The loop below buffers until n bytes are there, so this limit also bounds how far one
        // read can make the buffer grow. A read of exactly maximumFrameSize is still accepted.
        if (n > settings_.maximumFrameSize) {
            platform::Error error = connectorError(
                KTTCPConnectorError::FrameTooLarge,
                "A frame of " + std::to_string(n) + " bytes exceeds the maximum of " +
                    std::to_string(settings_.maximumFrameSize) + " bytes");
            platform::log::error(kLogTag, "CONNECTION - " + describe(error));
            close(std::move(error));
            return {};
        }
        if (!opened_.load()) {
            return {};  // nothing will ever arrive
        }
        std::unique_lock lock(mutex_);
        // The length is tested before the end, so bytes that arrived before a disconnect can still
        // be read. With 10 unread bytes after the end, a read of 8 succeeds and a following read
        // of 4 returns empty, as only 2 are left. New bytes are added by the callback thread, so a
        // read must not wait on that thread.
        while (buffer_.size() - consumed_ < n) {
            if (ended_ || shutdown_) {
                return {};
            }
            requestReadLocked();
            changed_.wait(lock);
        }
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_);
        Bytes copy(first, first + static_cast<std::ptrdiff_t>(n));
        if (consume) {
            // Taking bytes also finishes the current delivery. Leftover bytes wake the delivery
            // thread for another call, while an emptied buffer asks the socket for more. A peek
            // does neither, so the delegate hears nothing new until something is consumed.
            consumed_ += n;
            deliveryInProgress_ = false;
            if (consumed_ == buffer_.size()) {
                flushLocked();
                requestReadLocked();
            } else {
                compactLocked();
            }
            lock.unlock();
            changed_.notify_all();
        }
        return copy;
    }

    std::shared_ptr<KTTCPConnectorDelegate> delegate() const {
        std::lock_guard lock(delegateMutex_);
        return delegate_.lock();
    }

    void setDelegate(std::weak_ptr<KTTCPConnectorDelegate> delegate) {
        std::lock_guard lock(delegateMutex_);
        delegate_ = std::move(delegate);
    }

    std::size_t bufferLength() const {
        std::lock_guard lock(mutex_);
        // Counts consumed bytes that still sit at the front as well as the unread ones.
        return buffer_.size();
    }

    // The owner is going away: no delegate is called any more, waiting reads
    // return, and both threads end. Joins them unless called on one of them
    // (from inside a delegate call), which is then left to finish on its own;
    // it holds the core alive until it has.
    void shutdown() {
        owner_.store(nullptr);
        {
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        changed_.notify_all();
        if (!opened_.load()) {
            return;
        }
        // Handlers still queued in io_ are dropped, so an end not yet reported stays unreported.
        // Joining a thread that is inside a delegate call waits for that call, which keeps the
        // owner valid until it returns.
        io_.stop();
        finishThread(ioThread_);
        // The callback thread no longer runs (or this is it): the socket has one user.
        asio::error_code ignored;
        socket_.close(ignored);
        finishThread(deliveryThread_);
    }

  private:
    enum class SocketState { Idle, Connecting, Connected, Closing, Ended };

    static void finishThread(std::thread& thread) {
        if (!thread.joinable()) {
            return;
        }
        // A thread that joined itself would deadlock, so it is detached and ends after the
        // delegate call returns.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }

    // Calls the delegate unless it or the owner is gone.
    template <typename Call>
    void tellDelegate(Call&& call) {
        KTTCPConnector* owner = owner_.load();
        if (owner == nullptr) {
            return;
        }
        // The shared pointer keeps the delegate alive during the call. delegateMutex_ is already
        // released by then, so the delegate may call setDelegate from inside.
        if (auto delegate = this->delegate()) {
            call(*delegate, *owner);
        }
    }

    // --- callback thread --------------------------------------------------

    void startConnect(const std::string& host, std::uint16_t port, Seconds timeout) {
        if (state_ != SocketState::Idle) {
            return;  // closed before the connect could start
        }
        state_ = SocketState::Connecting;
        // The timer starts before the name lookup, so one limit covers lookup and connect
        // together. A timeout of zero or less sets no timer.
        if (timeout.count() > 0) {
            connectTimer_.expires_after(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
            connectTimer_.async_wait([this](const asio::error_code& ec) {
                // Cancelling cannot recall a handler that is already queued with success, so the
                // state decides whether the timeout still counts.
                if (ec || state_ != SocketState::Connecting) {
                    return;
                }
                end(connectorError(KTTCPConnectorError::ConnectTimedOut, "The connect timed out"));
            });
        }
        resolver_.async_resolve(
            host, std::to_string(port), asio::ip::resolver_base::numeric_service,
            [this](const asio::error_code& ec,
                   const asio::ip::tcp::resolver::results_type& results) {
                if (state_ != SocketState::Connecting) {
                    return;
                }
                if (ec) {
                    end(socketError(KTTCPConnectorError::ConnectFailed, ec));
                    return;
                }
                // Tries the resolved addresses in turn until one connects.
                asio::async_connect(
                    socket_, results,
                    [this](const asio::error_code& connectError, const asio::ip::tcp::endpoint&) {
                        didConnect(connectError);
                    });
            });
    }

    void didConnect(const asio::error_code& ec) {
        if (state_ != SocketState::Connecting) {
            return;
        }
        if (ec) {
            end(socketError(KTTCPConnectorError::ConnectFailed, ec));
            return;
        }
        connectTimer_.cancel();
        state_ = SocketState::Connected;
        asio::error_code ignored;
        // Every write is a whole message; waiting to coalesce them only adds latency.
        socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        // Set before the delegate is told, so isConnected() is already true inside
        // tcpConnectorDidConnect.
        connected_.store(true);
        platform::log::info(kLogTag, "CONNECTION - Socket didConnect");
        tellDelegate(
            [](KTTCPConnectorDelegate& d, KTTCPConnector& c) { d.tcpConnectorDidConnect(c); });
        if (state_ != SocketState::Connected) {
            return;  // the delegate closed it
        }
        {
            std::lock_guard lock(mutex_);
            readOutstanding_ = true;
        }
        startRead();
        // Starts sending what was queued while the connection was being made.
        writeNext();
    }

    void startRead() {
        if (state_ != SocketState::Connected) {
            return;
        }
        socket_.async_read_some(
            asio::buffer(chunk_),
            [this](const asio::error_code& ec, std::size_t count) { didRead(ec, count); });
    }

    void didRead(const asio::error_code& ec, std::size_t count) {
        // Closing the socket in end() aborts the pending read. A completion that was already
        // queued can still arrive with another result, and the state test discards it.
        if (ec == asio::error::operation_aborted || state_ == SocketState::Ended) {
            return;
        }
        if (ec && state_ == SocketState::Closing) {
            end(std::move(closeError_));  // the close this side asked for
            return;
        }
        if (ec == asio::error::eof) {
            end(connectorError(KTTCPConnectorError::ClosedByPeer,
                               "The peer closed the connection"));
            return;
        }
        if (ec) {
            end(socketError(KTTCPConnectorError::SocketFailure, ec));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            buffer_.insert(buffer_.end(), chunk_.begin(),
                           chunk_.begin() + static_cast<std::ptrdiff_t>(count));
            readOutstanding_ = false;
        }
        // Wakes a framed read that waits for these bytes, or the delivery thread.
        changed_.notify_all();
    }

    void queueWrite(Bytes data) {
        if (state_ == SocketState::Ended || state_ == SocketState::Closing) {
            return;
        }
        // Messages sent before the connection stands collect here until didConnect starts the
        // first write.
        writes_.push_back(std::move(data));
        writeNext();
    }

    void writeNext() {
        // One write runs at a time, because async_write may need several socket writes and two at
        // once could mix their bytes. The message stays at the front of the deque while it is
        // written; appending others leaves references to it valid.
        if (writing_ || writes_.empty() ||
            (state_ != SocketState::Connected && state_ != SocketState::Closing)) {
            return;
        }
        writing_ = true;
        asio::async_write(socket_, asio::buffer(writes_.front()),
                          [this](const asio::error_code& ec, std::size_t) { didWrite(ec); });
    }

    void didWrite(const asio::error_code& ec) {
        writing_ = false;
        // This test must come before pop_front: end() has emptied the queue, and popping an empty
        // deque is undefined.
        if (ec == asio::error::operation_aborted || state_ == SocketState::Ended) {
            return;
        }
        if (ec) {
            end(socketError(KTTCPConnectorError::SocketFailure, ec));
            return;
        }
        writes_.pop_front();
        if (!writes_.empty()) {
            writeNext();
        } else if (state_ == SocketState::Closing) {
            // The last queued message is out, so the close that waited for it can go on.
            finishClose();
        }
    }

    void requestClose(std::optional<platform::Error> error) {
        switch (state_) {
            case SocketState::Idle:
            case SocketState::Connecting:
                end(std::move(error));
                return;
            case SocketState::Connected:
                state_ = SocketState::Closing;
                closeError_ = std::move(error);
                // With a write under way, the close waits until didWrite has drained the queue or
                // closeTimeout has passed, whichever comes first. queueWrite takes no new messages
                // in the meantime, so the queue can only shrink.
                if (!writing_) {
                    finishClose();
                    return;
                }
                closeTimer_.expires_after(settings_.closeTimeout);
                closeTimer_.async_wait([this](const asio::error_code& ec) {
                    if (!ec && state_ == SocketState::Closing) {
                        finishClose();
                    }
                });
                return;
            case SocketState::Closing:
            case SocketState::Ended:
                return;
        }
    }

    void finishClose() {
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        end(std::move(closeError_));
    }

    // The connection is over: nothing more is read or written. The delivery
    // thread hands on what can still be delivered and then has the end reported.
    void end(std::optional<platform::Error> error) {
        // The first cause wins: a timeout, a failure or a close that comes later finds the state
        // Ended and changes nothing, so the end is recorded once.
        if (state_ == SocketState::Ended) {
            return;
        }
        state_ = SocketState::Ended;
        connected_.store(false);
        asio::error_code ignored;
        connectTimer_.cancel();
        closeTimer_.cancel();
        resolver_.cancel();
        socket_.close(ignored);
        writes_.clear();
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            endReport_ = std::move(error);
            endReportPending_ = true;
        }
        changed_.notify_all();
    }

    void reportEnd(const std::optional<platform::Error>& error) {
        platform::log::info(kLogTag, "CONNECTION - Socket didDisconnected error : " +
                                         (error ? describe(*error) : std::string("none")));
        if (error) {
            tellDelegate([&error](KTTCPConnectorDelegate& d, KTTCPConnector& c) {
                d.tcpConnectorDidDisconnectWithError(c, *error);
            });
        } else {
            tellDelegate([](KTTCPConnectorDelegate& d, KTTCPConnector& c) {
                d.tcpConnectorDidDisconnect(c);
            });
        }
    }

    // --- delivery thread --------------------------------------------------

    bool canDeliverLocked() const {
        // One delivery is open at a time, and it stays open after the delegate returns until a
        // consuming read clears the flag. A local close stops further data but not the report of
        // the end.
        return !deliveryInProgress_ && !localClose_ && consumed_ < buffer_.size();
    }

    void deliveryLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Data is handled before the end, so bytes that arrived ahead of a disconnect by the
            // peer are offered first. The predicate is checked under mutex_, so a change made just
            // before the wait is not missed.
            changed_.wait(lock, [this] {
                return shutdown_ || canDeliverLocked() || (ended_ && endReportPending_);
            });
            if (shutdown_) {
                return;
            }
            if (canDeliverLocked()) {
                deliveryInProgress_ = true;
                // With 5000 unread bytes and a limit of 2048, the delegate is shown the first
                // 2048. consumed_ does not move, so a framed read made by the delegate starts at
                // the same byte. The lower bound of 1 keeps a limit of zero from giving empty
                // deliveries.
                const std::size_t count =
                    std::min(buffer_.size() - consumed_,
                             std::max<std::size_t>(settings_.deliveredBytesLimit, 1));
                const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_);
                const Bytes bytes(first, first + static_cast<std::ptrdiff_t>(count));
                // The delegate runs without the lock, on its own copy of the bytes, so it can make
                // blocking framed reads while the callback thread goes on filling buffer_.
                lock.unlock();
                tellDelegate([&bytes](KTTCPConnectorDelegate& d, KTTCPConnector& c) {
                    d.tcpConnectorDidReadData(c, bytes);
                });
                lock.lock();
                continue;
            }
            // Everything that could be delivered has been: now the end.
            endReportPending_ = false;
            // Posted so that the delegate hears of the end on the callback thread, as it does of
            // the connect. work_ keeps io_ running for this even though the socket is closed.
            asio::post(io_, [this, error = std::move(endReport_)] { reportEnd(error); });
        }
    }

    // --- under mutex_ -----------------------------------------------------

    void requestReadLocked() {
        // Marked before the posted startRead runs, so further requests in the meantime post
        // nothing. The socket is read on demand, so a delegate that does not consume also holds
        // back the peer.
        if (readOutstanding_ || ended_ || shutdown_) {
            return;
        }
        readOutstanding_ = true;
        asio::post(io_, [this] { startRead(); });
    }

    void flushLocked() {
        // Called with everything consumed. Below readBufferSize the old bytes simply stay: with a
        // size of 4096 and 3000 bytes consumed, new data is appended at 3000 and consumed_ marks
        // where it begins.
        if (buffer_.size() < settings_.readBufferSize) {
            return;
        }
        // clear() would keep the capacity; swapping with an empty buffer gives the memory back.
        if (buffer_.capacity() > kRetainedBufferCapacity) {
            Bytes().swap(buffer_);
        } else {
            buffer_.clear();
        }
        consumed_ = 0;
    }

    // When consuming reads keep leaving part of a next frame behind, the buffer
    // would never be emptied; moving the unread rest to the front bounds it.
    void compactLocked() {
        // Moving the rest on each read would be costly, so it waits until readBufferSize bytes are
        // consumed. With a size of 4096, 5000 bytes buffered and 4500 consumed, the last 500 move
        // to the front and consumed_ returns to 0.
        if (consumed_ < settings_.readBufferSize) {
            return;
        }
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }

    // Declared ahead of the work guard, resolver, socket and timers, which refer to it and so must
    // be destroyed before it.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;

    // Callback thread only.
    asio::ip::tcp::resolver resolver_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer connectTimer_;
    asio::steady_timer closeTimer_;
    Bytes chunk_;  // what the socket reads into, before it joins the buffer
    std::deque<Bytes> writes_;
    bool writing_ = false;
    SocketState state_ = SocketState::Idle;
    std::optional<platform::Error> closeError_;

    std::atomic<KTTCPConnector*> owner_;
    std::atomic<bool> opened_{false};
    std::atomic<bool> connected_{false};

    mutable std::mutex delegateMutex_;
    std::weak_ptr<KTTCPConnectorDelegate> delegate_;

    // Shared between the callback thread, the delivery thread and framed reads.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Bytes buffer_;
    // Length of the already read front part of buffer_; the unread bytes start here. It does not
    // exceed buffer_.size().
    std::size_t consumed_ = 0;
    bool deliveryInProgress_ = false;
    bool readOutstanding_ = false;
    bool localClose_ = false;
    bool ended_ = false;
    // Kept apart from endReport_, because an end without an error leaves that empty and still has
    // to be reported once.
    bool endReportPending_ = false;
    std::optional<platform::Error> endReport_;
    bool shutdown_ = false;

    std::thread ioThread_;
    std::thread deliveryThread_;
};

KTTCPConnector::KTTCPConnector(KTTCPConnectorSettings settings)
    : core_(std::make_shared<Core>(this, std::move(settings))) {}

// Blocks until a delegate call running on another thread has returned, so the caller must not hold
// a lock that such a call needs.
KTTCPConnector::~KTTCPConnector() {
    core_->shutdown();
}

void KTTCPConnector::openConnectionToEndPoint(const KTIPEndPoint& endPoint, Seconds timeout,
                                              platform::Error* error) {
    core_->open(core_, endPoint, timeout, error);
}

void KTTCPConnector::closeConnection() {
    core_->close(std::nullopt);
}

void KTTCPConnector::closeConnectionWithError(platform::Error error) {
    core_->close(std::move(error));
}

void KTTCPConnector::sendData(Bytes data) {
    core_->send(std::move(data));
}

bool KTTCPConnector::isConnected() const {
    return core_->connected();
}

// Leaves the bytes in place for the next read. A caller can peek a 4-byte header, learn of a
// 20-byte body, and then take all 24 bytes with readMessageOfSize.
KTTCPConnector::Bytes KTTCPConnector::getFirstBytesOfLength(std::size_t n) {
    return core_->read(n, false);
}

KTTCPConnector::Bytes KTTCPConnector::readMessageOfSize(std::size_t n) {
    return core_->read(n, true);
}

std::shared_ptr<KTTCPConnectorDelegate> KTTCPConnector::delegate() const {
    return core_->delegate();
}

void KTTCPConnector::setDelegate(std::weak_ptr<KTTCPConnectorDelegate> delegate) {
    core_->setDelegate(std::move(delegate));
}

const KTTCPConnectorSettings& KTTCPConnector::settings() const {
    return core_->settings_;
}

std::size_t KTTCPConnector::readBufferLength() const {
    return core_->bufferLength();
}
