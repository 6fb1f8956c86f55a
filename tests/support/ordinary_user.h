// Permission bits do not stop root, and the tests run as root where they count: a test of
// what an ordinary user is refused runs that part in a child process that drops root.
#pragma once

#include <functional>
#include <string>

// Makes this process the unprivileged user "nobody" (uid and gid 65534, no other groups)
// when it runs as root; true when it is not root afterwards. Only for a child process.
bool BecomeAnOrdinaryUser();

// What `work` returns, run as an ordinary user: in place when the test is not root, else
// in a forked child that drops root first. A child that could not drop root or gave no
// result returns a text that says so, which no test expects.
std::string AsAnOrdinaryUser(const std::function<std::string()>& work);
