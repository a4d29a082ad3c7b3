#pragma once
// A clock the test sets, far from the system's, so that a time taken from
// the system instead shows.
#include "base/Clock.h"

namespace testenv {

struct FixedClock : Clock {
    FixedClock() = default;
    explicit FixedClock(QDateTime at) : t(std::move(at)) {}
    QDateTime now() const override { return t; }
    QDateTime t = QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0));
};

} // namespace testenv
