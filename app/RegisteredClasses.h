#pragma once

// Enters every class that the component tables may name into the class registry.
void registerCreatableClasses();
