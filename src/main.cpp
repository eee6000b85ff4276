#include "ZorvVersion.h"
#include "app/CApplication.h"
#include "app/CommandLine.h"

// Reads the switches and runs the show.
int main(int argc, char *argv[])
{
    return CApplication::run(CommandLine::parse(argc, argv), kZorvVersion);
}
