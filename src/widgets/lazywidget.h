#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// A widget built the first time it is asked for, so a window can offer many
// dialogs without building any of them before it shows. The widget usually
// has a parent that may delete it first; it is deleted here otherwise.
template<typename T> class LazyWidget
{
public:
    using Make = std::function<T*()>;

    explicit LazyWidget(Make make)
        : _make(std::move(make))
    { }
    ~LazyWidget() { delete _widget.data(); }
    LazyWidget(const LazyWidget&) = delete;
    LazyWidget& operator=(const LazyWidget&) = delete;

    T& get()
    {
        if (!_widget)
            _widget = _make();
        return *_widget;
    }
    bool isBuilt() const { return !_widget.isNull(); }

private:
    Make _make;
    QPointer<T> _widget;
};
