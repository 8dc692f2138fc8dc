-- From the kit's processed session (Reverse, Tempo Sync, 1/4), saves the snapshots "stutter" (Stutter, synced
-- 1/16 slice) and "repeat" (Repeat, synced slice of 1 Bar: the whole window). Run with the kit's environment.
dofile(os.getenv("SCRIPTS") .. "/common.lua")
local dir, name = H.env("SESS_DIR"), H.env("SESS_NAME")
assert(load_session(dir, name), "load_session failed")
local proc = H.find_halvorine(H.track("Input"))
assert(proc, "no Halvorine on the track")

-- VST3 values are JUCE's normalised 0..1: choice k of n = k/(n-1)
H.set(proc, "Loop / Slice Sync", 1)
H.set(proc, "Mode", 3 / 5)                   -- Stutter
H.set(proc, "Loop / Slice Division", 3 / 14) -- 1/16
assert(Session:save_state("stutter", false, false, false, false, false) == 0)
print("MODES: saved snapshot stutter")

H.set(proc, "Mode", 4 / 5)                    -- Repeat
H.set(proc, "Loop / Slice Division", 12 / 14) -- 1 Bar, longer than the window: the whole window
assert(Session:save_state("repeat", false, false, false, false, false) == 0)
print("MODES: saved snapshot repeat")
close_session()
quit()
