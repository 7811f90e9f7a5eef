#pragma once
// Standalone Asio for the score server's event loop.
//
// Asio's handler fences trip GCC's ThreadSanitizer warning; each io_context here runs on one thread and
// other threads only post to it, so the fences order nothing that TSan cannot already see.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include <asio.hpp>
