// The real window on a real X server: it must be where the layout puts it, and what the server
// shows must be what the widgets paint.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

#include "app/MainWindow.h"
#include "gdiplus/GdipObject.h"

using namespace charart;

namespace {

// The window's rectangle on the screen, frame included.
constexpr QRect kWindowRectangle(50, 50, 706, 308);

// What an X tool prints about a window; empty when it fails.
QString RunXTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

qint64 Field(const QString& text, const QString& label) {
    const QRegularExpression pattern(QRegularExpression::escape(label) + R"(:\s*(\S+))");
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong(nullptr, 0) : -1;
}

// The window's outer rectangle on the screen as the X server has it, border included.
QRect ServerGeometry(qint64 window) {
    const QString info = RunXTool("xwininfo", {"-id", QString::number(window)});
    const int border = static_cast<int>(Field(info, "Border width"));
    return QRect(static_cast<int>(Field(info, "Absolute upper-left X")) - border,
                 static_cast<int>(Field(info, "Absolute upper-left Y")) - border,
                 static_cast<int>(Field(info, "Width")) + 2 * border,
                 static_cast<int>(Field(info, "Height")) + 2 * border);
}

// The child of the root window that holds the window: the frame that a window manager put
// around it, or the window itself when nothing framed it.
qint64 TopLevelOf(qint64 window) {
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = RunXTool("xwininfo", {"-tree", "-id", QString::number(window)});
        const qint64 root = Field(tree, "Root window id");
        const qint64 parent = Field(tree, "Parent window id");
        if (root < 0 || parent < 0)
            return -1;
        if (parent == root)
            return window;
        window = parent;
    }
    return -1;
}

// The frame extents that the window manager announces (left, top, right, bottom); null when it
// announces none.
QMargins FrameExtents(qint64 window) {
    const QString text = RunXTool("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"});
    const QRegularExpressionMatch match =
        QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(text);
    if (!match.hasMatch())
        return {};
    return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                    match.captured(4).toInt());
}

bool UnderWindowManager() {
    return !qEnvironmentVariableIsEmpty("CHARART_WINDOW_MANAGER");
}

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return different;
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

}  // namespace

class MainWindowScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A blinking text cursor would make two grabs of the same window differ.
        QApplication::setCursorFlashTime(0);
    }

    void windowAsShown() {
        MainWindow w;
        QVERIFY(g_gdiplusToken != 0);
        // Two rows whose only difference is hollow against filled glyphs.
        w.SetArtText("\xA1\xF0\xA1\xF0\xA1\xF0\xA1\xF0\r\n\xA1\xF1\xA1\xF1\xA1\xF1\xA1\xF1\r\n");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(300);  // let the first paint reach the server

        QCOMPARE(w.windowHandle()->title(), QStringLiteral("青柚工坊文本转字符画"));
        // Where the server shows the client area, which a frame may have made smaller than the
        // window's rectangle.
        const qint64 id = static_cast<qint64>(w.winId());
        QTRY_COMPARE_WITH_TIMEOUT(ServerGeometry(TopLevelOf(id)), kWindowRectangle, 5000);
        const QRect clientArea = ServerGeometry(id);
        QCOMPARE(w.mapToGlobal(QPoint(0, 0)), clientArea.topLeft());
        QCOMPARE(w.size(), clientArea.size());
        QCOMPARE(w.findChild<QComboBox*>("组合框1")->currentText(), QStringLiteral("○"));
        QCOMPARE(w.findChild<QComboBox*>("组合框2")->currentText(), QStringLiteral("●"));

        const QImage screen =
            w.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QString shotPath = QCoreApplication::applicationDirPath() + "/charart-window.png";
        QVERIFY(screen.save(shotPath));
        qInfo("screenshot: %s", qPrintable(shotPath));

        // Whole window: the server shows exactly what the widgets render.
        const QImage onScreen = screen.copy(clientArea);
        const QImage rendered = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(DifferentPixels(onScreen, rendered), 0);

        // Each control: at its place on the screen, and not a blank patch.
        for (QWidget* control : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = control->objectName();
            const QRect onScreenRect = control->geometry().translated(clientArea.topLeft());
            const QImage patch = screen.copy(onScreenRect);
            const QImage own = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(DifferentPixels(patch, own) == 0, qPrintable(name));
            QVERIFY2(DarkPixels(patch) > 0, qPrintable(name));
        }

        // The glyphs are drawn, not replaced by boxes: the filled row is much darker.
        auto* box = w.findChild<QPlainTextEdit*>("编辑框_字符画");
        QTextCursor cursor(box->document());
        const QRect firstRow = box->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextBlock);
        const QRect secondRow = box->cursorRect(cursor);
        QVERIFY(secondRow.top() > firstRow.top());
        const QFontMetrics metrics(box->font());
        const int rowWidth = metrics.horizontalAdvance(QStringLiteral("○○○○"));
        const QPoint origin = box->viewport()->mapTo(&w, QPoint(0, 0)) + clientArea.topLeft();
        const QImage hollow =
            screen.copy(QRect(firstRow.topLeft() + origin, QSize(rowWidth, firstRow.height())));
        const QImage filled =
            screen.copy(QRect(secondRow.topLeft() + origin, QSize(rowWidth, secondRow.height())));
        QVERIFY(DarkPixels(hollow) > 0);
        QVERIFY2(DarkPixels(filled) > 2 * DarkPixels(hollow),
                 qPrintable(QString("%1 vs %2").arg(DarkPixels(filled)).arg(DarkPixels(hollow))));
    }

    // The window's rectangle is the outer one, frame included, as on Windows: a window manager's
    // frame lies inside it and the client area is what the frame leaves. Measured on the server.
    void outerFrameIsTheWindowRectangle() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const qint64 id = static_cast<qint64>(w.winId());
        QTRY_COMPARE_WITH_TIMEOUT(ServerGeometry(TopLevelOf(id)), kWindowRectangle, 5000);
        // Once fitted, it stays.
        QTest::qWait(500);
        const qint64 frame = TopLevelOf(id);
        QCOMPARE(ServerGeometry(frame), kWindowRectangle);

        const QRect client = ServerGeometry(id);
        const QMargins extents = FrameExtents(id);
        if (UnderWindowManager()) {
            QVERIFY2(frame != id, "the window manager framed nothing");
            QVERIFY(extents.top() > 0);
            QCOMPARE(client, kWindowRectangle.marginsRemoved(extents));
        } else {
            QCOMPARE(frame, id);
            QCOMPARE(client, kWindowRectangle);
        }
        QCOMPARE(w.size(), client.size());
        QCOMPARE(w.minimumSize(), client.size());
        QCOMPARE(w.maximumSize(), client.size());
        // The layout still fits in what the frame leaves.
        for (QWidget* control : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
};

QTEST_MAIN(MainWindowScreenTest)
#include "MainWindowScreenTest.moc"
