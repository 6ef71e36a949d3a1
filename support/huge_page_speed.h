// Whether fresh huge pages come quickly in this run, for a program that is about to touch a
// large block for the first time and can take it in huge pages or in small ones.
//
// On a virtual machine whose host takes back the memory the guest leaves free (free page
// reporting), the system hands out 2 MiB pages from that memory too, and the host must find
// memory for each again at its first touch: about 20 ms a page, against 0.05 ms when the host
// still holds it. Which ones a program gets depends on what ran before it, so runs of the same
// program come out fast or several times slower. Small pages come from memory freed a moment
// ago, which the host still holds: about 2 µs each, whatever ran before.
#pragma once

namespace garagegen {

// Whether fresh huge pages come quickly: the first call asks for a fresh huge page, touches it
// and gives it back, eight times over on a thread of its own, and the answer is false as soon
// as one touch has taken more than 1 ms; the thread is then told to stop after it. Later calls
// give the first call's answer. True, as if quick, when the thread or the memory for the
// touch cannot be had.
bool huge_pages_come_quickly();

}  // namespace garagegen
