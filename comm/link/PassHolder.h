// The one keeper of what a worker's blocked pass still uses after its owner left it: the owner's end hands
// over the worker, its clients and its port instead of letting go of each by hand.
#pragma once

#include "comm/link/CommunicationController2.h"

#include <memory>
#include <vector>

/// Keeps a worker an owner's end could not wait for (CommunicationController2::endForOwner false) together
/// with what its pass may still use, and frees them, the worker first and the rest in the order given, once
/// the worker has ended (looked for on the program's loop every tenth of a second while any is kept). A pass
/// that never lets go keeps them until the program ends. Used on the window thread.
class PassHolder
{
public:
    /// Anything an owner held in a unique_ptr (a client, a port), ready to be kept.
    using Kept = std::shared_ptr<void>;

    /// Takes `worker` and `uses`; frees what it kept for workers that have ended since.
    static void keep(std::unique_ptr<CommunicationController2> worker, std::vector<Kept> uses);
    /// Frees what is kept for the workers that have ended; how many are still kept.
    static int sweep();
};
