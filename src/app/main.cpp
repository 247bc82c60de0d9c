#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("volley-kelm"));
    QApplication::setApplicationDisplayName(QStringLiteral("Volley KELM"));
    QApplication::setApplicationVersion(QStringLiteral(VK_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Volley KELM"));
    auto* label = new QLabel(QStringLiteral("Volley KELM"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
