#pragma once
// Receives one page from the worker: its frames' parameters, data and ends, into a picture.

#include "platform/twaindsm/sources/sane/ScanAssembler.h"
#include "platform/twaindsm/sources/sane/WorkerProcess.h"

#include <cstdint>
#include <functional>

namespace plat::sane {

struct PageOutcome {
    enum class Kind {
        Done,          // the picture is complete
        DeviceStatus,  // the backend ended the page with a status (jammed, no documents, cancelled, ...)
        BadData,       // the backend or the worker sent something that cannot be right
        WorkerLost,    // the worker hung or crashed
    };
    Kind kind = Kind::Done;
    Status status = Status::Good;
    AssembleError error = AssembleError::None;
    WorkerFailure failure = WorkerFailure::None;
};

// progress(rowsDone, rowsExpected) follows the data; rowsExpected is 0 for a picture of unknown height.
// timeoutMs bounds the silence between two replies.
PageOutcome ReceivePage(ReplySource& replies, ScanAssembler& picture, int timeoutMs,
                        const std::function<void(std::int64_t, std::int64_t)>& progress = {});

}  // namespace plat::sane
