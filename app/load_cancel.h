#pragma once
// A cancel seen while simulation files and their climate are read. A long list takes minutes to
// read, and a long climate file most of a second: a Ctrl-C must not wait for the last of them.
#include <atomic>

#include "xml/read_cancel.h"

namespace app {

// Set to abandon reading, for good: by the command line's signal handler (the store is lock-free),
// cleared only when the program starts its work again. Load then reads no further file, and a
// climate read under way stops where it is.
inline std::atomic<bool> g_loadCancelRequest{false};

// Raised by a read that saw the request. Not an rtl::Exception, so that no reader takes it for a
// fault of the file it was reading: the file is not read, not in error. The XML reader and the
// workbook reader, handed the request, raise the same inside a simulation file's parse and a climate
// workbook's first read, so one catch covers them all.
using ELoadCancelled = xml::EReadCancelled;

// Throws ELoadCancelled once a cancel has been asked for.
inline void CheckLoadCancel() {
    xml::CheckReadCancel(&g_loadCancelRequest);
}

}  // namespace app
