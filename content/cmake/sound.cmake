# Sound effects and music of the demo: every recipe content/sound/NAME.synth becomes
# build/demo/sound/NAME.wav and every content/music/NAME.synth build/demo/music/NAME.wav,
# synthesised by tools/wavsynth.
set(demo_sound_files)
foreach(kind sound music)
  file(GLOB recipes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/*.synth)
  list(SORT recipes)
  foreach(recipe ${recipes})
    get_filename_component(name ${recipe} NAME_WE)
    set(out ${DEMO_DIR}/${kind}/${name}.wav)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/${kind}
      COMMAND wavsynth ${recipe} ${out}
      DEPENDS wavsynth ${recipe}
      COMMENT "Synthesising ${kind}/${name}.wav"
      VERBATIM)
    list(APPEND demo_sound_files ${out})
  endforeach()
endforeach()
add_custom_target(demo_sound ALL DEPENDS ${demo_sound_files})
