#pragma once

namespace qb::bench {

// The peak resident size of one stretch of work in this process: start()
// sets the kernel's peak mark back to the present size (Linux clear_refs),
// growthMiB() is how far the peak rose above that size since.
class PeakMemory {
public:
    void start();
    double growthMiB() const;
    // False when the kernel refused to set the mark back: growthMiB() then
    // holds the process's peak since it began.
    bool exact() const { return exact_; }

private:
    double startMiB_ = 0;
    bool exact_ = false;
};

} // namespace qb::bench
