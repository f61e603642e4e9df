#pragma once
// A shared pointer to an object that the test owns, for a port that the agent shares with its
// worker: the test's object outlives everything that holds it.
#include <memory>

template <typename T>
std::shared_ptr<T> Borrowed(T& object) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}
