// Where the shell meets the application's real services: the start-up steps,
// the main flow's cloud hooks and the screens of the three states.
#include "app/InitServices.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"

InitServices InitServices::standard()
{
    InitServices services;
    return services;
}

MainFlowServices MainFlowServices::standard()
{
    MainFlowServices services;
    return services;
}

MainFlowScreens MainFlowScreens::standard()
{
    MainFlowScreens screens;
    return screens;
}
