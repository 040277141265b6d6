// The desktop's keyring prompter for the keyring tests: it takes the bus name of the prompter that
// gnome-keyring-daemon asks for a password (GNOME_KEYRING_TEST_PROMPTER), prints that name, and answers the
// prompts in the order the arguments give ("password:<text>" types the password and continues, "cancel"
// dismisses the prompt) as a desktop's window gives them: a new password comes rated, so that the
// keyring makes a new keyring of one answer. It runs until its standard input closes. A test holds the
// answers back, as a user who has not answered yet, by writing 'h' to its input, and lets them come by
// writing 'a'. A held prompt stays open as a desktop's window does: the prompter keeps answering the keyring
// on the bus at once, for the keyring gives up on a prompter that does not (a stopped process would be one),
// and only the user's answer waits.
#define GCR_API_SUBJECT_TO_CHANGE
#include <gcr/gcr-base.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

namespace {

struct Answer
{
    bool proceed = false;
    std::string password;
};

std::deque<Answer> answers;
bool held = false;
GMainLoop* loop = nullptr;

// The prompts waiting for an answer, in the order they were asked.
struct Waiting
{
    GTask* task;
    bool password; ///< a password prompt, else a confirmation
};
std::deque<Waiting> waiting;

Answer nextAnswer()
{
    if (answers.empty())
    {
        std::fprintf(stderr, "a prompt came that no answer was given for\n");
        return Answer{};
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

} // namespace

// The prompt: every property the keyring sets is kept; its password and confirmation come from the answers.
#define HELD_TYPE_PROMPT (held_prompt_get_type())
G_DECLARE_FINAL_TYPE(HeldPrompt, held_prompt, HELD, PROMPT, GObject)

struct _HeldPrompt
{
    GObject parent;
    GValue values[12];
    gchar* password;
};

namespace {

enum
{
    PROP_0,
    PROP_TITLE,
    PROP_MESSAGE,
    PROP_DESCRIPTION,
    PROP_WARNING,
    PROP_PASSWORD_NEW,
    PROP_PASSWORD_STRENGTH,
    PROP_CHOICE_LABEL,
    PROP_CHOICE_CHOSEN,
    PROP_CALLER_WINDOW,
    PROP_CONTINUE_LABEL,
    PROP_CANCEL_LABEL,
    PROP_COUNT
};

const char* const propertyNames[PROP_COUNT] = {
    nullptr,         "title",         "message",           "description",
    "warning",       "password-new",  "password-strength", "choice-label",
    "choice-chosen", "caller-window", "continue-label",    "cancel-label"};

bool boolValue(const GValue& v)
{
    return G_VALUE_HOLDS_BOOLEAN(&v) && g_value_get_boolean(&v);
}

const char* textValue(const GValue& v)
{
    return G_VALUE_HOLDS_STRING(&v) && g_value_get_string(&v) ? g_value_get_string(&v) : "";
}

void answerWaiting(Waiting w, const Answer& a)
{
    HeldPrompt* self = HELD_PROMPT(g_task_get_source_object(w.task));
    // Each prompt and its answer, in the log a failing test shows.
    std::fprintf(stderr, "%s prompt \"%s\": %s\n", w.password ? "password" : "confirmation",
                 textValue(self->values[PROP_MESSAGE]),
                 !a.proceed   ? "dismissed"
                 : w.password ? "a password given"
                              : "continued");
    if (w.password)
    {
        if (a.proceed && boolValue(self->values[PROP_PASSWORD_NEW]))
        {
            // A desktop's window rates a new password as it is typed and hands the rating back with it; the
            // keyring asks once more, whether to store the passwords unencrypted, only for one rated 0 (a
            // blank one). Without it every new keyring would cost two answers.
            GValue& strength = self->values[PROP_PASSWORD_STRENGTH];
            if (G_IS_VALUE(&strength))
                g_value_unset(&strength);
            g_value_init(&strength, G_TYPE_INT);
            g_value_set_int(&strength, a.password.empty() ? 0 : 1);
            g_object_notify(G_OBJECT(self), propertyNames[PROP_PASSWORD_STRENGTH]);
        }
        g_free(self->password);
        self->password = a.proceed ? g_strdup(a.password.c_str()) : nullptr;
        g_task_return_pointer(w.task, self->password, nullptr);
    }
    else
        g_task_return_int(w.task, a.proceed ? GCR_PROMPT_REPLY_CONTINUE : GCR_PROMPT_REPLY_CANCEL);
    g_object_unref(w.task);
}

void answerAll()
{
    while (!held && !waiting.empty())
    {
        Waiting w = waiting.front();
        waiting.pop_front();
        answerWaiting(w, nextAnswer());
    }
}

gboolean answerInIdle(gpointer)
{
    answerAll();
    return G_SOURCE_REMOVE;
}

void ask(GcrPrompt* prompt, bool password, GCancellable* cancellable, GAsyncReadyCallback callback,
         gpointer data)
{
    waiting.push_back(Waiting{g_task_new(prompt, cancellable, callback, data), password});
    // Answered from the loop, as a window's answer comes, never inside the keyring's own call.
    g_idle_add(answerInIdle, nullptr);
}

void passwordAsync(GcrPrompt* prompt, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
{
    ask(prompt, true, cancellable, callback, data);
}

const gchar* passwordFinish(GcrPrompt*, GAsyncResult* result, GError** error)
{
    return static_cast<const gchar*>(g_task_propagate_pointer(G_TASK(result), error));
}

void confirmAsync(GcrPrompt* prompt, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
{
    ask(prompt, false, cancellable, callback, data);
}

GcrPromptReply confirmFinish(GcrPrompt*, GAsyncResult* result, GError** error)
{
    return static_cast<GcrPromptReply>(g_task_propagate_int(G_TASK(result), error));
}

// A prompt the keyring closes while it waits is dismissed; its answer stays for the next prompt.
void closePrompt(GcrPrompt* prompt)
{
    for (auto it = waiting.begin(); it != waiting.end();)
        if (g_task_get_source_object(it->task) == prompt)
        {
            Waiting w = *it;
            it = waiting.erase(it);
            answerWaiting(w, Answer{});
        }
        else
            ++it;
}

void held_prompt_iface_init(GcrPromptIface* iface)
{
    iface->prompt_password_async = passwordAsync;
    iface->prompt_password_finish = passwordFinish;
    iface->prompt_confirm_async = confirmAsync;
    iface->prompt_confirm_finish = confirmFinish;
    iface->prompt_close = closePrompt;
}

} // namespace

G_DEFINE_TYPE_WITH_CODE(HeldPrompt, held_prompt, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GCR_TYPE_PROMPT, held_prompt_iface_init))

static void held_prompt_init(HeldPrompt* self)
{
    std::memset(self->values, 0, sizeof self->values);
    self->password = nullptr;
}

static void held_prompt_set_property(GObject* object, guint id, const GValue* value, GParamSpec*)
{
    HeldPrompt* self = HELD_PROMPT(object);
    if (id == 0 || id >= PROP_COUNT)
        return;
    if (G_IS_VALUE(&self->values[id]))
        g_value_unset(&self->values[id]);
    g_value_init(&self->values[id], G_VALUE_TYPE(value));
    g_value_copy(value, &self->values[id]);
    g_object_notify(object, propertyNames[id]);
}

static void held_prompt_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    HeldPrompt* self = HELD_PROMPT(object);
    if (id > 0 && id < PROP_COUNT && G_IS_VALUE(&self->values[id]))
        g_value_copy(&self->values[id], value);
    else
        g_param_value_set_default(spec, value);
}

static void held_prompt_finalize(GObject* object)
{
    HeldPrompt* self = HELD_PROMPT(object);
    for (GValue& v : self->values)
        if (G_IS_VALUE(&v))
            g_value_unset(&v);
    g_free(self->password);
    G_OBJECT_CLASS(held_prompt_parent_class)->finalize(object);
}

static void held_prompt_class_init(HeldPromptClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = held_prompt_set_property;
    object->get_property = held_prompt_get_property;
    object->finalize = held_prompt_finalize;
    for (guint id = 1; id < PROP_COUNT; ++id)
        g_object_class_override_property(object, id, propertyNames[id]);
}

namespace {
// 'h' holds the answers, 'a' lets them come; the input's end ends the prompter.
gboolean onInput(gint fd, GIOCondition, gpointer)
{
    char c = 0;
    if (read(fd, &c, 1) != 1)
    {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
    }
    if (c == 'h')
        held = true;
    else if (c == 'a')
    {
        held = false;
        answerAll();
    }
    return G_SOURCE_CONTINUE;
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "password:", 9) == 0)
            answers.push_back(Answer{true, argv[i] + 9});
        else if (std::strcmp(argv[i], "cancel") == 0)
            answers.push_back(Answer{});
        else
        {
            std::fprintf(stderr, "unknown answer %s\n", argv[i]);
            return 2;
        }
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
    {
        std::fprintf(stderr, "no session bus: %s\n", error ? error->message : "");
        return 1;
    }
    GcrSystemPrompter* prompter = gcr_system_prompter_new(GCR_SYSTEM_PROMPTER_SINGLE, HELD_TYPE_PROMPT);
    gcr_system_prompter_register(prompter, bus);
    loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(0, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
    std::printf("%s\n", g_dbus_connection_get_unique_name(bus));
    std::fflush(stdout);
    g_main_loop_run(loop);
    gcr_system_prompter_unregister(prompter, TRUE);
    g_object_unref(prompter);
    g_object_unref(bus);
    return 0;
}
