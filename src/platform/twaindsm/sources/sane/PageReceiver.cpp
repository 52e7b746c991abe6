/*
 * Reads worker replies until the page ends and feeds each one to the picture. Params begins a
 * frame, Data fills it, FrameDone closes it, and ScanDone ends the page. A reply that is out of
 * place or fails to decode ends the page with BadData. Silence or a broken pipe ends it with
 * WorkerLost, and a final status other than Good ends it with DeviceStatus.
 */
#include "platform/twaindsm/sources/sane/PageReceiver.h"

namespace plat::sane {

PageOutcome ReceivePage(ReplySource& replies, ScanAssembler& picture, int timeoutMs,
                        const std::function<void(std::int64_t, std::int64_t)>& progress)
{
    PageOutcome out;
    // Reports the assembler's own error when it has one, and the caller's guess only otherwise.
    auto bad = [&out, &picture](AssembleError fallback) {
        out.kind = PageOutcome::Kind::BadData;
        out.error = picture.Error() != AssembleError::None ? picture.Error() : fallback;
        return out;
    };
    Reply kind;
    std::vector<std::uint8_t> payload;
    for (;;) {
        if (!replies.Receive(kind, payload, timeoutMs)) {
            out.kind = PageOutcome::Kind::WorkerLost;
            out.failure = replies.Failure();
            return out;
        }
        switch (kind) {
        case Reply::Params: {
            ScanParams params;
            if (!DecodeParams(payload, params)) return bad(AssembleError::BadParams);
            if (!picture.BeginFrame(params)) return bad(AssembleError::BadParams);
            break;
        }
        case Reply::Data:
            if (!picture.Feed(payload)) return bad(AssembleError::FrameOrder);
            // RowsDone and RowsExpected are read after each feed, so the bar moves with every data
            // reply.
            if (progress) progress(picture.RowsDone(), picture.RowsExpected());
            break;
        case Reply::FrameDone: {
            StatusReply status;
            // A frame must close with Eof; any other status at that point counts as out of order.
            if (!DecodeStatus(payload, status) || status.status != Status::Eof) return bad(AssembleError::FrameOrder);
            if (!picture.EndFrame()) return bad(AssembleError::ShortData);
            break;
        }
        case Reply::ScanDone: {
            StatusReply status;
            if (!DecodeStatus(payload, status)) return bad(AssembleError::FrameOrder);
            // A cancel, jam or empty feeder arrives here as a status and is passed on unchanged.
            if (status.status != Status::Good) {
                out.kind = PageOutcome::Kind::DeviceStatus;
                out.status = status.status;
                return out;
            }
            // A page that the worker calls complete must be complete here too.
            if (!picture.Complete()) return bad(AssembleError::ShortData);
            return out;
        }
        // Any other reply kind in the middle of a page is out of order.
        default: return bad(AssembleError::FrameOrder);
        }
    }
}

}  // namespace plat::sane
