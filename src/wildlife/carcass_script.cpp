/*
 * Runs a carcass whose child pieces are hidden one by one as they are eaten. Awake records where
 * each piece rests; every OnEnable puts the pieces back there and resets the count, so a carcass
 * can be used again. A piece reports to its carcass, which stops the flies once the count reaches
 * the number of pieces.
 */
#include "wildlife/carcass_script.h"

#include "platform/particles/particle_system.h"
#include "platform/physics/rigidbody.h"

void CarcassScript::Awake() {
    if (myParts.empty())
        for (CarcassPiece* piece : gameObject().GetComponentsInChildren<CarcassPiece>(true))
            myParts.emplace_back(piece);
    // A missing piece still gets a zero entry, so both lists share the same indices.
    restPositions_.clear();
    for (auto& piece : myParts)
        restPositions_.push_back(piece ? piece->transform().localPosition() : platform::Vec3(0.0f));
}

void CarcassScript::OnEnable() {
    for (size_t i = 0; i < myParts.size(); ++i) {
        CarcassPiece* piece = myParts[i].Get();
        if (!piece)
            continue;
        piece->myCarcass = this;
        piece->transform().SetLocalPosition(restPositions_[i]);
        piece->gameObject().SetActive(true);
        // Without this a reused piece would keep its old speed and drift from its rest position.
        if (auto* b = piece->gameObject().GetComponent<platform::Rigidbody>())
            b->SetVelocity(platform::Vec3(0.0f));
    }
    partsEaten = 0;
    if (platform::ParticleSystem* flies = flyParticles.Get())
        flies->Play();
}

void CarcassScript::PartEaten() {
    ++partsEaten;
    if (partsEaten >= static_cast<int>(myParts.size()))
        if (platform::ParticleSystem* flies = flyParticles.Get())
            flies->Stop();
}

void CarcassPiece::Awake() {
    if (!myCarcass)
        myCarcass = gameObject().GetComponentInParent<CarcassScript>();
}

void CarcassPiece::Eaten() {
    // A piece already eaten is hidden; eating it again must not count twice.
    if (!gameObject().activeSelf())
        return;
    gameObject().SetActive(false);
    if (CarcassScript* c = myCarcass.Get())
        c->PartEaten();
}
