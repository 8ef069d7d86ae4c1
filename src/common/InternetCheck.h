#pragma once
#include <QString>

// True when an HTTP request to the address answers 200 or 302. An address without
// http:// or https:// is requested over plain HTTP. Every failure answers false.
// Waits at most timeoutMs without blocking the event loop's other work.
bool IsInternetReachable(const QString &address, int timeoutMs = 10000);
