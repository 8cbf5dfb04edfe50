#include "background_work.h"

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

void work_on_thread(GTask* task, gpointer, gpointer job, GCancellable*) {
    static_cast<Job*>(job)->work();
    g_task_return_boolean(task, TRUE);
}

void finish_on_main_loop(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    // Moved out, so that what it holds goes here, on the main thread, even
    // when the worker drops the task's last reference.
    const auto done = std::move(job->done);
    done();
}

}  // namespace

void run_on_worker(std::function<void()> work, std::function<void()> done) {
    GTask* task = g_task_new(nullptr, nullptr, finish_on_main_loop, nullptr);
    g_task_set_task_data(task, new Job{std::move(work), std::move(done)}, delete_job);
    g_task_run_in_thread(task, work_on_thread);
    g_object_unref(task);
}

}  // namespace vantor::detail
