// A Qt core application for tests that need one (event loops, the SQL module's drivers); made
// only when none exists yet, and removed with this object.
#pragma once

#include <QCoreApplication>

#include <memory>

namespace trevix::test {

class QtApplication {
public:
    QtApplication() {
        if (QCoreApplication::instance() == nullptr)
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

} // namespace trevix::test
