// The project manager's start. Projects (a configuration, its firmware and patches kept together) and their
// recent list come with the project windows; until then the start only marks the service as ready, so the
// program starts in the same order it will keep.
#pragma once

class ProjectHelper
{
public:
    ProjectHelper() = delete;

    /// Creates the project manager, which loads the recent projects. Safe to call more than once.
    static void Init();
    static bool IsInitialized();
};
