#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The screen light source: while enabled, its own thread copies the desktop
// into a small image (at most 30 times a second), reduces it to an 18 × 6
// grid of colours and stores one colour per key-grid position in cells.
class ScreenLight {
public:
    static constexpr int MaxColumns = 30;
    static constexpr int MaxRows = 8;
    static constexpr int CellCount = MaxColumns * MaxRows;
    static constexpr int ReducedColumns = 18;
    static constexpr int ReducedRows = 6;
    static constexpr int CaptureWidth = 480;
    static constexpr int CaptureHeight = 270;
    static constexpr int MinCaptureIntervalMs = 33;

    ScreenLight();
    virtual ~ScreenLight();
    ScreenLight(const ScreenLight&) = delete;
    ScreenLight& operator=(const ScreenLight&) = delete;

    // Takes the key grid's size; starts the capture thread when none runs yet.
    // Later calls only change the size, which the thread uses from its next capture.
    void Start(int columns, int rows);

    // Ends the capture thread and waits for it; the destructor does the same.
    void Stop();

    // One capture of the desktop into cells.
    virtual void CaptureFrame();

    // The cells of one whole capture, never a mix of two.
    void CopyCells(uint32_t (&copy)[CellCount]) const;

    // Captures made so far.
    unsigned CaptureCount() const { return captureCount; }

    // The 480 × 270 bottom-up 32-bit DIB section the desktop is scaled into.
    static HBITMAP CreateCaptureDib(HDC dc);

    static int CellIndex(int column, int row) { return column * MaxRows + row; }

    // The thread loops while set (Start sets it, the destructor clears it).
    std::atomic<bool> running{false};
    // The thread captures while set, else it checks again every second.
    std::atomic<bool> enabled{false};
    std::atomic<int> columns{0};
    std::atomic<int> rows{0};
    // 0x00BBGGRR of grid position (row r, column c) at index c × 8 + r.
    std::atomic<uint32_t> cells[CellCount];

private:
    void Run();
    void WaitFor(std::chrono::steady_clock::duration pause);
    bool ReduceCapture(HBITMAP capture, uint32_t (&reduced)[ReducedRows][ReducedColumns]);
    void StoreCells(const uint32_t (&reduced)[ReducedRows][ReducedColumns]);

    std::mutex startLock;
    std::thread thread;
    mutable std::mutex cellsLock;
    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<unsigned> captureCount{0};
};
