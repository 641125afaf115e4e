#pragma once

#include <memory>
#include <string>

#include "HidConnection.h"

class FakeHidBackend;

// One open handle on a simulated interface; every call goes to the backend,
// which logs it and answers as scripted.
class FakeHidConnection : public HidConnection {
public:
    FakeHidConnection(std::shared_ptr<FakeHidBackend> backend, int handle, std::string path);
    ~FakeHidConnection() override;

    FakeHidConnection(const FakeHidConnection&) = delete;
    FakeHidConnection& operator=(const FakeHidConnection&) = delete;

    int Write(const uint8_t* data, size_t length) override;
    int SendFeatureReport(const uint8_t* data, size_t length) override;
    int GetFeatureReport(uint8_t* data, size_t length) override;

private:
    std::shared_ptr<FakeHidBackend> backend_;
    int handle_;
    std::string path_;
};
