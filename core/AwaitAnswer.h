#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// For a caller that needs an answer in hand from an operation that answers
// later (a device's, a service's): `ask` starts the operation with a
// context object and the function that takes its answer, and the answer is
// waited for in a local event loop of the calling thread (none when it came
// before `ask` returned). An answer that comes after the wait ended (it
// should not: the context is gone by then) is dropped.
//
// A sale's completion never waits this way: a box another window opens
// meanwhile runs its own loop above this one, and the answer could not be
// taken until the box is closed. It goes on from the answer instead.
template <typename Answer, typename Ask>
Answer awaitAnswer(Ask ask)
{
    struct Wait
    {
        bool over = false;
        Answer answer{};
        QPointer<QEventLoop> loop;
    };
    const auto wait = std::make_shared<Wait>();
    QObject context;
    QEventLoop loop;
    wait->loop = &loop;
    const std::function<void(Answer)> take = [wait](Answer answer) {
        if (wait->over)
            return;
        wait->over = true;
        wait->answer = answer;
        if (wait->loop)
            wait->loop->quit();
    };
    ask(&context, take);
    if (!wait->over)
        loop.exec();
    wait->over = true;
    return wait->answer;
}
