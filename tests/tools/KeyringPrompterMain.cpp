// The desktop's keyring prompter for the keyring tests: it takes the bus name of the prompter that
// gnome-keyring-daemon asks for a password (GNOME_KEYRING_TEST_PROMPTER), prints that name, and answers the
// prompts in the order the arguments give ("password:<text>" types the password and continues, "cancel"
// dismisses the prompt). It runs until its standard input closes. A test holds a prompt open by stopping
// this process (SIGSTOP), as a user who has not answered yet, and answers it by letting it go on.
#define GCR_API_SUBJECT_TO_CHANGE
#include <gcr/gcr-base.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const gchar* name = gcr_mock_prompter_start();
    if (!name)
        return 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "password:", 9) == 0)
            gcr_mock_prompter_expect_password_ok(argv[i] + 9, nullptr);
        else if (std::strcmp(argv[i], "cancel") == 0)
            gcr_mock_prompter_expect_password_cancel();
        else
        {
            std::fprintf(stderr, "unknown answer %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("%s\n", name);
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0)
    {
    }
    gcr_mock_prompter_stop();
    return 0;
}
