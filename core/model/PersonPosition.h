#pragma once

// Where the conference window put a participant around the listener: the angle in
// radians (0 straight ahead, growing toward the listener's right) and the
// normalised distance (0 next to the listener, about 1 at the edge of the room).
// Carried unchanged to the mixer.
struct PersonPosition {
    double angle = 0.0;
    double distance = 0.0;

    bool operator==(const PersonPosition&) const = default;
};
