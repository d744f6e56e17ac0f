// The message loop of a thread: one queue per thread for posted messages and tasks, the thread's
// window timers and, on a display, its input events. Posting works from any thread; GetMessage,
// DispatchMessage, RunMessageLoop and PostQuitMessage act on the calling thread's own queue.
//
// A thread's queue exists from its first call into this layer (CurrentThreadId, CreateWindow, ...)
// until the thread ends. Posted items run in the order posted. After a quit has been posted no
// further message or task is accepted, until the thread calls GetMessage again once GetMessage has
// returned false. The loop blocks until something is due: no busy waiting.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window/window_messages.h"

namespace zel {

// Identifies a thread that has a queue; 0 is no thread. Never reused within a process.
using ThreadId = uint64_t;

// The calling thread's identifier (its queue is created if needed).
ThreadId CurrentThreadId();

// Waits for the next message of the calling thread. Tasks posted to the thread run inside this call,
// in order with the messages. Priority: posted items, then WM_PAINT of an invalid visible window,
// then WM_TIMER of a due timer. Returns false when the message is WM_QUIT (message.wparam = exit code).
bool GetMessage(Message& message);

// Calls the window procedure of message.window (when it is a live window of the calling thread).
LResult DispatchMessage(const Message& message);

// GetMessage and DispatchMessage until WM_QUIT; returns the exit code.
int RunMessageLoop();

// Posts WM_QUIT with `exit_code` to the calling thread's queue.
void PostQuitMessage(int exit_code);

// Posts to the queue of the thread that owns `window`. WM_QUIT posted this way ends that thread's
// loop. False when the window is gone or its thread no longer accepts posts.
bool PostMessage(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// Runs `task` on thread `thread` inside its GetMessage, in order with the messages posted there.
// False (and the task is dropped, not run) when the thread has no queue, has ended or is quitting.
bool PostTask(ThreadId thread, std::function<void()> task);

}  // namespace zel
