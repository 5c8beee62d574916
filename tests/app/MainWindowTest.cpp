/*
 * Unit tests for MainWindow that build the window, mostly without showing it. They check its title
 * and rectangle, each named child control's class, place and starting text, and the two glyph
 * lists. They also check the GBK bytes that the window hands out and takes in, how the art box
 * wraps and scrolls, and whether the art font spaces all the glyphs evenly. init and cleanup
 * require g_gdiplusToken to be zero around every test, so any test that starts a GDI+ session,
 * directly or through a MainWindow, must end it before returning.
 */
#include "app/MainWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <memory>

#include "gdiplus/GdipObject.h"

using namespace charart;

namespace {

// GDI+ answers GdipAlloc only while a session is open.
bool GdiplusRunning() {
    // The block is freed at once and never used; only whether the allocation succeeded matters.
    void* p = Gdiplus::DllExports::GdipAlloc(16);
    Gdiplus::DllExports::GdipFree(p);
    return p != nullptr;
}

// Copies by explicit size, so every byte of the GBK string survives, including high bytes and any
// zero byte, and QCOMPARE then checks the exact byte sequence.
QByteArray Gbk(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A session left open by one test fails that test's cleanup and would also fail the next
    // test's init.
    void init() { QCOMPARE(g_gdiplusToken, 0u); }
    void cleanup() { QCOMPARE(g_gdiplusToken, 0u); }

    void window() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("青柚工坊文本转字符画"));
        QCOMPARE(w.geometry(), QRect(50, 50, 706, 308));
        QVERIFY(w.isWindow());
        QVERIFY(w.parentWidget() == nullptr);
        QVERIFY(!w.isModal());
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // Each row names a control by its object name; the text column is checked against whatever
        // the control's class shows as text.
        QTest::newRow("input") << "编辑框_欲转换字符"
                               << "QLineEdit" << QRect(14, 16, 434, 24) << "青柚工坊";
        QTest::newRow("empty glyph") << "组合框1"
                                     << "QComboBox" << QRect(454, 19, 48, 20) << "○";
        QTest::newRow("filled glyph") << "组合框2"
                                      << "QComboBox" << QRect(510, 19, 48, 20) << "●";
        QTest::newRow("convert") << "按钮_转换"
                                 << "QPushButton" << QRect(560, 16, 48, 24) << "转换";
        QTest::newRow("generate picture") << "按钮_生成图片"
                                          << "QPushButton" << QRect(614, 16, 72, 24) << "生成图片";
        // The art box starts empty.
        QTest::newRow("art") << "编辑框_字符画"
                             << "QPlainTextEdit" << QRect(14, 47, 672, 216) << "";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        MainWindow w;
        const auto matches = w.findChildren<QWidget*>(name);
        // Searching all descendants and expecting exactly one match makes sure that findChild by
        // this name elsewhere reaches this control.
        QCOMPARE(matches.size(), 1);
        QWidget* control = matches.front();
        // An exact class-name match, so a subclass of the expected class fails here.
        QCOMPARE(control->metaObject()->className(), className);
        QCOMPARE(control->parentWidget(), &w);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isEnabled());
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
            QVERIFY(!edit->isReadOnly());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Both lists start at index 0, so the default glyph is the first item listed in
            // glyphLists_data.
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(combo->currentText(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            QCOMPARE(box->toPlainText(), text);
        }
    }

    void glyphLists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        // Order matters: startSelectionAsGbk picks index 2 and expects ☆ and ★.
        QTest::newRow("empty glyph") << "组合框1" << QStringList{"○", "◇", "☆", "□"};
        QTest::newRow("filled glyph") << "组合框2" << QStringList{"●", "◆", "★", "■"};
    }
    void glyphLists() {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        MainWindow w;
        auto* combo = w.findChild<QComboBox*>(name);
        QVERIFY(combo);
        QStringList actual;
        for (int i = 0; i < combo->count(); ++i)
            actual << combo->itemText(i);
        QCOMPARE(actual, items);
        QVERIFY(!combo->isEditable());
    }

    // Right after start the commands would see "○" and "●", as GBK.
    void startSelectionAsGbk() {
        MainWindow w;
        QCOMPARE(Gbk(w.EmptyGlyph()), QByteArray("\xA1\xF0"));
        QCOMPARE(Gbk(w.FilledGlyph()), QByteArray("\xA1\xF1"));
        QCOMPARE(Gbk(w.InputText()), QByteArray("\xC7\xE0\xE8\xD6\xB9\xA4\xB7\xBB"));

        // Index 2 is the third item of each list, ☆ and ★, which is what the byte comparisons
        // below expect.
        w.findChild<QComboBox*>("组合框1")->setCurrentIndex(2);
        w.findChild<QComboBox*>("组合框2")->setCurrentIndex(2);
        QCOMPARE(Gbk(w.EmptyGlyph()), QByteArray("\xA1\xEE"));   // ☆
        QCOMPARE(Gbk(w.FilledGlyph()), QByteArray("\xA1\xEF"));  // ★
    }

    void artBox() {
        MainWindow w;
        auto* box = w.findChild<QPlainTextEdit*>("编辑框_字符画");
        QVERIFY(box);
        // Line wrapping and word wrapping are separate settings, so both are checked.
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(box->wordWrapMode(), QTextOption::NoWrap);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!box->isReadOnly());

        // A line far wider than the box stays one line and scrolls instead.
        const QString row = QString("○●").repeated(300);
        box->setPlainText(row + "\n" + row);
        // The window is shown so the document is laid out before lines and scroll ranges are read.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(box->document()->blockCount(), 2);
        // A single layout line for a 600-character block proves nothing wrapped, and a positive
        // scroll maximum proves the overflow went to scrolling.
        QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 1);
        QVERIFY(box->horizontalScrollBar()->maximum() > 0);
    }

    // Every offered pair must line up in the art box, so all eight glyphs are equally wide and
    // come from the box's own font rather than a fallback.
    void artFontLinesUpGlyphs() {
        MainWindow w;
        const QFont font = w.findChild<QPlainTextEdit*>("编辑框_字符画")->font();
        qInfo("art font: %s", qPrintable(QFontInfo(font).family()));
        const QFontMetrics metrics(font);
        const QString glyphs = "○●◇◆☆★□■";
        // The first glyph's advance is the reference width that every other glyph must match.
        const int advance = metrics.horizontalAdvance(glyphs.at(0));
        QVERIFY(advance > 0);
        for (QChar glyph : glyphs) {
            QVERIFY2(metrics.inFont(glyph), qPrintable(QString(glyph)));
            QCOMPARE(metrics.horizontalAdvance(glyph), advance);
        }
        // Fifty copies of a pair make 100 glyphs, so the total equals 100 × advance only if no
        // kerning or spacing gets added between them.
        QCOMPARE(metrics.horizontalAdvance(QString("○●").repeated(50)), 100 * advance);
    }

    void textsCrossAsGbk_data() {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("default input")
            << QByteArray("\xC7\xE0\xE8\xD6\xB9\xA4\xB7\xBB") << QStringLiteral("青柚工坊");
        QTest::newRow("art rows") << QByteArray("\xA1\xF0\xA1\xF1\r\n\xA1\xF1\xA1\xF0\r\n")
                                  << QStringLiteral("○●\r\n●○\r\n");
        // Each of the two characters takes four bytes, eight in all, and must still convert both
        // ways.
        QTest::newRow("outside GBK")
            << QByteArray("\x81\x30\x8A\x31\x94\x39\xFC\x36") << QString::fromUtf8("ä😀");
    }
    void textsCrossAsGbk() {
        QFETCH(QByteArray, gbk);
        QFETCH(QString, text);
        const std::string_view bytes(gbk.constData(), size_t(gbk.size()));
        QCOMPARE(QStringFromGbk(bytes), text);
        // Both directions must agree, so every row is a round trip.
        QCOMPARE(Gbk(GbkFromQString(text)), gbk);

        MainWindow w;
        w.findChild<QLineEdit*>("编辑框_欲转换字符")->setText(text);
        // Text typed into the input field must reach InputText as the same GBK bytes.
        QCOMPARE(Gbk(w.InputText()), gbk);
    }

    void setArtTextReplacesTheWholeContent() {
        MainWindow w;
        auto* box = w.findChild<QPlainTextEdit*>("编辑框_字符画");
        box->setPlainText("old\nrows");
        // Old content is replaced, not appended to, and a bare \n stays a bare \n.
        w.SetArtText("\xA1\xF0\xA1\xF1\n\xA1\xF1\xA1\xF0");
        QCOMPARE(box->toPlainText(), QStringLiteral("○●\n●○"));
        // An empty string leaves the box empty.
        w.SetArtText("");
        QCOMPARE(box->toPlainText(), QString());
    }

    void sessionLastsAsLongAsTheWindow() {
        // No session may be open before the window exists.
        QVERIFY(!GdiplusRunning());
        {
            MainWindow w;
            QVERIFY(g_gdiplusToken != 0);
            QVERIFY(GdiplusRunning());
        }
        // Destroying the window ends its session and resets the token.
        QCOMPARE(g_gdiplusToken, 0u);
        QVERIFY(!GdiplusRunning());
        // Shutting down with a zero token has to leave the state unchanged.
        ShutdownGdiplus();  // a second shutdown has nothing left to end
        QCOMPARE(g_gdiplusToken, 0u);
        QVERIFY(!GdiplusRunning());
    }

    // Closing only hides the window; the session ends once, when the window is destroyed,
    // however many clicks came before, and leaves any other session open.
    void closingEndsOnlyItsOwnSessionOnce() {
        // A second session, opened outside the window, that must survive the window's teardown.
        ULONG_PTR otherToken = 0;
        Gdiplus::GdiplusStartupInput input;
        QCOMPARE(Gdiplus::GdiplusStartup(&otherToken, &input, nullptr), Gdiplus::Ok);

        QTemporaryDir pictures;
        auto w = std::make_unique<MainWindow>();
        // Any pictures generated by the clicks below go into a temporary directory, which is
        // removed along with it.
        w->SetPictureDirectory(pictures.path());
        const uint32_t token = g_gdiplusToken;
        QVERIFY(token != 0);
        QVERIFY(token != otherToken);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Three rounds of both buttons; none of them may end or replace the window's session.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(w->findChild<QPushButton*>("按钮_转换"), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>("按钮_生成图片"), Qt::LeftButton);
        }
        QVERIFY(w->close());
        QCoreApplication::processEvents();
        // After close and pending events, the same session is still open.
        QCOMPARE(g_gdiplusToken, token);

        w.reset();
        QCOMPARE(g_gdiplusToken, 0u);
        QVERIFY(GdiplusRunning());  // the other session was not touched
        // The test ends the outside session itself, so no session is left for later tests.
        Gdiplus::GdiplusShutdown(otherToken);
        QVERIFY(!GdiplusRunning());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
