#include "server/PeerConnection.h"

#include "envelope/ClientCommon.pb.h"
#include "platform/log/Log.h"
#include "protocol/runtime/FramePrefix.h"

#include <atomic>

namespace ombrel::server {

namespace {
constexpr std::string_view kTag = "Server";
std::atomic<std::uint64_t> nextConnectionId{1};
}  // namespace

PeerConnection::PeerConnection(asio::ip::tcp::socket socket, std::size_t maxFrameSize)
    : socket_(std::move(socket)), reader_(maxFrameSize), id_(nextConnectionId++) {
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void PeerConnection::start(std::weak_ptr<PeerConnectionListener> listener) {
    listener_ = std::move(listener);
    read();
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
    for (;;) {
        auto status = reader_.next(body);
        if (status == FrameReader::Status::NeedMore) {
            break;
        }
        if (status != FrameReader::Status::Frame) {
            platform::log::warning(kTag, status == FrameReader::Status::Oversize
                                             ? "frame above the size cap: connection closed"
                                             : "malformed frame length: connection closed");
            close();
            return;
        }
        OMClientMessageDown message;
        if (!message.ParseFromString(body)) {
            platform::log::warning(kTag, "undecodable message: connection closed");
            close();
            return;
        }
        if (auto listener = listener_.lock()) {
            listener->peerConnectionDidReceive(*this, message);
        }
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
    for (std::size_t start = 0; start < frame.size(); start += writeChunk_) {
        sendRaw(frame.substr(start, writeChunk_));
    }
}

void PeerConnection::sendRaw(std::string bytes) {
    if (!open_ || closeWhenWritten_) {
        return;
    }
    writes_.push_back(std::move(bytes));
    if (!writing_) {
        write();
    }
}

void PeerConnection::write() {
    if (writes_.empty()) {
        writing_ = false;
        if (closeWhenWritten_) {
            close();
        }
        return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writes_.front()),
                      [self = shared_from_this()](asio::error_code error, std::size_t) {
                          if (error) {
                              self->close();
                              return;
                          }
                          self->writes_.pop_front();
                          self->write();
                      });
}

void PeerConnection::closeAfterWrites() {
    closeWhenWritten_ = true;
    if (!writing_) {
        close();
    }
}

void PeerConnection::reset() {
    if (!open_) {
        return;
    }
    asio::error_code ignored;
    socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    open_ = false;
    socket_.close(ignored);
    if (auto listener = listener_.lock()) {
        listener->peerConnectionDidClose(*this);
    }
}

void PeerConnection::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    if (auto listener = listener_.lock()) {
        listener->peerConnectionDidClose(*this);
    }
}

}  // namespace ombrel::server
