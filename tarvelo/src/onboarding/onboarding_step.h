#pragma once

namespace tarvelo::onboarding {

// The steps of the first-run flow, in the order the flow moves forward through them; the
// order also gives the transition direction and the step dots.
enum class OnboardingStep {
    howItWorks,
    language,
    permission,
    permissionPending,
    rehearsal,
    signIn,
};

constexpr int stepIndex(OnboardingStep step) {
    return static_cast<int>(step);
}

// The dot (0-based, of five) a step lights: the two permission steps share one.
constexpr int stepDot(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::howItWorks:
        return 0;
    case OnboardingStep::language:
        return 1;
    case OnboardingStep::permission:
    case OnboardingStep::permissionPending:
        return 2;
    case OnboardingStep::rehearsal:
        return 3;
    case OnboardingStep::signIn:
        return 4;
    }
    return 0;
}

constexpr int kStepDotCount = 5;

} // namespace tarvelo::onboarding
