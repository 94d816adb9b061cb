// The order form mode (ORDER).
#pragma once

int RunOrderForm();
