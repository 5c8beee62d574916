// The main window: the text to convert, the two glyph lists, the two commands and the box that
// shows the art.
#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The handlers work in GBK; the toolkit in UTF-16. Texts cross between them through the same
// conversions the engine uses, so a text reads back exactly as it was set.
std::string GbkFromQString(const QString& text);
QString QStringFromGbk(std::string_view gbk);

class MainWindow final : public QWidget {
    Q_OBJECT

public:
    // Creates every control, then runs OnMainWindowCreated before the window can take input.
    MainWindow();
    // Runs OnMainWindowDestroying. The window lives on main()'s stack, so this happens after
    // the event loop has returned; should a command still be inside its handler all the same,
    // the session ends only once that command has returned.
    ~MainWindow() override;

    // The controls' texts as GBK.
    std::string InputText() const;
    std::string EmptyGlyph() const;
    std::string FilledGlyph() const;
    // Replaces the whole content of the art box.
    void SetArtText(std::string_view gbk);
    // The art box's content as GBK, every line break as CR LF, as an edit box holds it.
    std::string ArtText() const;

    // Where 生成图片 writes 字符画.png: the executable's directory unless another is set.
    QString PictureDirectory() const;
    void SetPictureDirectory(const QString& directory);
    QString PicturePath() const;

protected:
    bool event(QEvent* event) override;
    // A closed window takes no more commands, and a conversion running meanwhile ends at its
    // next row.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sizes and places the client area so that the window manager's frame around it covers the
    // window's rectangle exactly, as the frame of a window does on Windows.
    void FitFrameToWindowRectangle();

    void OnMainWindowCreated();
    void OnMainWindowDestroying();
    void OnConvertClicked();
    void OnGeneratePictureClicked();

    struct CommandState;
    class RunningCommand;

    QLineEdit* inputEdit_;
    QComboBox* emptyGlyphCombo_;
    QComboBox* filledGlyphCombo_;
    QPushButton* convertButton_;
    QPushButton* generatePictureButton_;
    QPlainTextEdit* artEdit_;
    // Shared with the commands running, so that one still unwinding when the window goes can
    // tell that it must not touch the window and can end the session after itself.
    std::shared_ptr<CommandState> commands_;
    QString pictureDirectory_;
    QMargins fittedFrame_;  // the frame the client area was last fitted into
};
