# Compiler settings shared by every target.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wvla -ffp-contract=off)
if(ORVELLA_WERROR)
  add_compile_options(-Werror)
endif()

if(ORVELLA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ORVELLA_SANITIZED=1)
elseif(ORVELLA_SANITIZE STREQUAL "thread")
  # g++ 12 warns that atomic_thread_fence is not understood by TSan; our shared cells are atomics, so it still checks them.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(ORVELLA_SANITIZED=1)
elseif(NOT ORVELLA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORVELLA_SANITIZE must be empty, 'address' or 'thread'")
endif()
