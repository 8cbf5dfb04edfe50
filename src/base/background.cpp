#include "background.h"

#include <gio/gio.h>

namespace vantor::detail {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> done;
};

void delete_job(gpointer job) {
    delete static_cast<Job*>(job);
}

void run_job(GTask* task, gpointer, gpointer job, GCancellable*) {
    static_cast<Job*>(job)->work();
    g_task_return_boolean(task, TRUE);
}

void finish_job(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    // Taken out of the job, so that what it holds goes here on the main
    // thread: the worker may hold the task's last reference.
    const auto done = std::move(job->done);
    done();
}

}  // namespace

void run_in_background(std::function<void()> work, std::function<void()> done) {
    GTask* task = g_task_new(nullptr, nullptr, finish_job, nullptr);
    g_task_set_task_data(task, new Job{std::move(work), std::move(done)}, delete_job);
    g_task_run_in_thread(task, run_job);
    g_object_unref(task);
}

}  // namespace vantor::detail
