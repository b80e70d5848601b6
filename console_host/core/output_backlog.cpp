#include "core/output_backlog.h"

namespace console_host {

void OutputBacklog::append(const char* bytes, size_t count) { bytes_.append(bytes, count); }

const char* OutputBacklog::next(size_t* count) const {
    size_t left = bytes_.size() - start_;
    *count = left < piece ? left : piece;
    return bytes_.data() + start_;
}

// What was taken goes once it is the larger part: each byte is moved at most once on average.
void OutputBacklog::taken(size_t count) {
    start_ += count;
    if (start_ * 2 >= bytes_.size()) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
}

void OutputBacklog::clear() {
    bytes_.clear();
    start_ = 0;
}

}  // namespace console_host
