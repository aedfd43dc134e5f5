#pragma once
// Whether this process runs without a desktop (--headless, tests): windows stay hidden, message
// boxes are only recorded, and services echo what they log to stderr.

namespace platform {

void setHeadless(bool headless);
bool isHeadless();

}  // namespace platform
