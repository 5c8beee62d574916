// Starting and ending a GDI+ session.
#pragma once

#include "platform/gdiplus/gdiplus_types.h"

namespace Gdiplus {

enum DebugEventLevel {
    DebugEventLevelFatal = 0,
    DebugEventLevelWarning = 1,
};
typedef void (*DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status (*NotificationHookProc)(ULONG_PTR* token);
typedef void (*NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr,
                        BOOL suppressBackgroundThread = FALSE, BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1),
          DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// Versions 1 and 2 are accepted, any other answers UnsupportedGdiplusVersion. Sessions nest:
// GDI+ stays up until every token handed out has been shut down. There is no background
// thread; with SuppressBackgroundThread set, output must receive the (no-op) hook procedures.
extern "C" Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                 GdiplusStartupOutput* output);
// Ends the session of token; the last one releases every object still alive. A token that is
// not open (already shut down, or never handed out) is ignored.
extern "C" void GdiplusShutdown(ULONG_PTR token) noexcept;

}  // namespace Gdiplus
