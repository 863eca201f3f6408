#pragma once

#include <QByteArray>
#include <QIcon>
#include <QIconEngine>
#include <QString>

// Draws an SVG resource in the colour the application palette gives to button
// text (or highlighted / disabled text), so line icons follow the desktop theme
// and grey out with their buttons. The SVG text is read on first use; every
// "currentColor" in it is replaced by the colour of the mode being drawn.
class ThemedIconEngine : public QIconEngine
{
public:
    // The one way to make such an icon; nothing is read from the resource yet.
    static QIcon icon(const QString& resourcePath);

    explicit ThemedIconEngine(const QString& resourcePath);
    ~ThemedIconEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;

private:
    ThemedIconEngine(const QString& resourcePath, const QByteArray& svg);

    // The colour an icon is drawn in for mode, read from the application
    // palette now; the state never matters.
    static QColor colour(QIcon::Mode mode);

    // Reads the resource while nothing has been read yet; a failed read is
    // tried again next time.
    void load();

    QString _resourcePath;
    QByteArray _svg;
};
