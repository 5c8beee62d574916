// GdiplusStartup and GdiplusShutdown. Sessions nest: every start-up hands out a token of its own,
// and GDI+ stays up until each of them has been shut down. Nothing here needs a background
// thread, so the notification hooks that a caller asks for do nothing.

#include <mutex>
#include <set>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/gdiplus/objects_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {
namespace {

std::mutex g_sessionMutex;
std::set<ULONG_PTR> g_openTokens;
// Tokens are never reused, so shutting down a token twice stays harmless even after another
// session has started. They fit in 32 bits for callers that keep them there.
uint32_t g_lastToken = 0;

Status HookNotification(ULONG_PTR* token) {
    if (!token)
        return InvalidParameter;
    *token = 0;
    return Ok;
}

void UnhookNotification(ULONG_PTR) {}

// Drawing, cropping and the codecs go through buffers of a hundred kilobytes and more on every
// call: a cropped picture, zlib's window, a decoded copy. glibc gives the top of its heap back to
// the kernel as soon as 128 KiB lie free there, so a program that draws over and over faults
// each of those pages in again every time, at a dozen microseconds a page, which is more than
// the work done in them. The heap keeps a few MiB at its top instead, and blocks below 1 MiB stay
// on it (larger pixel buffers are mapped by the bitmap itself). Setting one threshold ends
// glibc's own adapting of both, so both are set, to values within the range it adapts them in.
void KeepHeapTop() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
    });
#endif
}

}  // namespace

}  // namespace charart::gdiplus

using namespace charart::gdiplus;

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread) {
        // The caller means to run the hooks itself and must have somewhere to receive them.
        if (!output)
            return InvalidParameter;
        output->NotificationHook = HookNotification;
        output->NotificationUnhook = UnhookNotification;
    } else if (output) {
        output->NotificationHook = nullptr;
        output->NotificationUnhook = nullptr;
    }

    return Guarded([&] {
        std::lock_guard lock(g_sessionMutex);
        do {
            ++g_lastToken;
        } while (g_lastToken == 0 || g_openTokens.count(g_lastToken));
        g_openTokens.insert(g_lastToken);
        *token = g_lastToken;
        Objects().Open();
        KeepHeapTop();
        return Ok;
    });
}

void GdiplusShutdown(ULONG_PTR token) noexcept {
    std::vector<std::unique_ptr<Object>> leftovers;
    {
        std::lock_guard lock(g_sessionMutex);
        if (!g_openTokens.count(token) || g_openTokens.size() > 1) {
            g_openTokens.erase(token);
            return;
        }
        // Closing the table and emptying it is one step against every insertion, so no object
        // made meanwhile outlives the session. Emptied under the session lock, so a session
        // starting meanwhile keeps its objects.
        try {
            leftovers = Objects().Close();
        } catch (const std::bad_alloc&) {
            return;  // the session stays open; a later shutdown can end it
        }
        g_openTokens.erase(token);
    }
    // The last session is over: the objects it left alive are destroyed here, outside any lock.
}

}  // namespace Gdiplus
