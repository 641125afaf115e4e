/*
 * Forwards each transfer to the shared backend together with this connection's handle number and
 * path, and gives the handle back on destruction.
 */
#include "FakeHidConnection.h"

#include <utility>

#include "FakeHidBackend.h"

FakeHidConnection::FakeHidConnection(std::shared_ptr<FakeHidBackend> backend, int handle, std::string path)
    : backend_(std::move(backend)), handle_(handle), path_(std::move(path)) {}

FakeHidConnection::~FakeHidConnection() {
    // Members are destroyed after this body, so backend_ still keeps the backend alive during the
    // call.
    backend_->Close(handle_, path_);
}

int FakeHidConnection::Write(const uint8_t* data, size_t length) {
    return backend_->Write(handle_, path_, data, length);
}

int FakeHidConnection::SendFeatureReport(const uint8_t* data, size_t length) {
    return backend_->SendFeatureReport(handle_, path_, data, length);
}

int FakeHidConnection::GetFeatureReport(uint8_t* data, size_t length) {
    return backend_->GetFeatureReport(handle_, path_, data, length);
}
