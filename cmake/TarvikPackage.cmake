# The Debian package of the three programs: the desktop tool with its desktop entry, icon
# and AppStream metadata, the client with its bash completion, the simulator, and a manual
# page each. The runtime dependencies come from dpkg-shlibdeps over the binaries.
include(GNUInstallDirs)

set(TARVIK_HOMEPAGE "https://tarvik.ru/tarvik-setup" CACHE STRING
    "The tool's home page; the AppStream screenshots lie under it")

set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(staged "${PROJECT_BINARY_DIR}/packaging")
set(app_id ru.tarvik.TarvikSetup)
set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/tarvik-setup")

install(TARGETS tarvik-setup tarvik-cli tarvik-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file("${packaging}/${app_id}.metainfo.xml.in" "${staged}/${app_id}.metainfo.xml"
    @ONLY)
install(FILES "${packaging}/${app_id}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${staged}/${app_id}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${packaging}/icons/tarvik-setup.svg"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES "${packaging}/icons/${size}x${size}/tarvik-setup.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${packaging}/tarvik-cli.bash-completion"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarvik-cli)
install(FILES "${packaging}/copyright" DESTINATION ${doc_dir})

# Manual pages and the change log go compressed, as Debian keeps them; gzip -n leaves the
# time out, so the same text gives the same bytes.
set(compressed "")
foreach(page tarvik-setup tarvik-cli tarvik-sim)
    list(APPEND compressed "${packaging}/man/${page}.1=${staged}/${page}.1.gz")
    install(FILES "${staged}/${page}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
list(APPEND compressed "${packaging}/changelog=${staged}/changelog.gz")
install(FILES "${staged}/changelog.gz" DESTINATION ${doc_dir})
set(outputs "")
foreach(pair IN LISTS compressed)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    string(REGEX REPLACE "\\.gz$" "" copy "${output}")
    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${copy}"
        COMMAND gzip -9 -n -f "${copy}"
        DEPENDS "${source}" VERBATIM)
    list(APPEND outputs "${output}")
endforeach()
add_custom_target(tarvik_package_files ALL DEPENDS ${outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik-setup)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Tarvik)
set(CPACK_PACKAGE_CONTACT "Tarvik <service@tarvik.ru>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool of the Tarvik-M gas-detection instrument")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARVIK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs' and the calibration record's font, and Russian file dialogs and message box
# buttons: without them the tool runs, with another font and Qt's English buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-translations-l10n")
# The synopsis is the summary; CPack indents this text under it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION
    "Configures, calibrates and watches a Tarvik-M stationary gas-detection
instrument over a serial line (Modbus RTU) or the network (Modbus TCP): the
instrument's and sensors' settings, live readings and trends, the journals as
CSV files, calibration and profile files.

The package also holds tarvik-cli, the command-line client for scripts and
site monitoring (JSON lines and Prometheus text files), and tarvik-sim, a
simulated instrument for training.")
include(CPack)
