/*
 * Registers the built-in resources, creates the application object and returns 0 at once.
 */
#include <QApplication>

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    return 0;
}
